/*
 * Builds a small login window from property tables and checks the Qt widgets that result.
 * FormWindow makes its controls through add, which joins the shared and own properties, records
 * the control in made and hooks its Open event to record the name in opened. The test then walks
 * made side by side with a table of expected results, so the order of the add calls must match the
 * order of that table. The same order is also compared with the Open events and with Qt's focus
 * chain.
 */
#include "framework/BevelButton.h"
#include "framework/CheckBox.h"
#include "framework/Label.h"
#include "framework/Line.h"
#include "framework/PopupMenu.h"
#include "framework/ProgressBar.h"
#include "framework/TextField.h"
#include "framework/Window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using namespace framework;

namespace {

// A form laid out as the program's windows are: one property table per
// control, text sizes set before each table, controls made in tab order.
class FormWindow final : public Window {
public:
    struct Entry {
        std::string name;
        std::shared_ptr<RectControl> control;
    };
    // Kept in creation order; the test pairs entry i with row i of its expected table.
    std::vector<Entry> made;
    // Filled by the Open handlers as the events fire, so it shows the real opening order and not
    // the order of the add calls.
    std::vector<std::string> opened;

    void Layout() override
    {
        applyWindowProperties({{"Width", 426}, {"Height", 339}, {"Title", std::string("Desktop Uploader")},
                               {"Resizeable", false}, {"HasBackColor", true}, {"BackColor", Color::fromRgb(0xFFFFFF)}});
    }

    void CreateControls() override
    {
        // Looks shared by several controls. No key stands in both a look and a control's own table
        // here, so nothing depends on which of two values would win. TabIndex is 1 for each label,
        // yet the test expects the focus chain to follow creation order.
        const PropertyTable labelLook = {{"TextFont", std::string("Verdana")}, {"TextAlign", 0}, {"Multiline", false},
                                         {"Selectable", true}, {"Transparent", true}, {"TextColor", Color::fromRgb(0x000000)},
                                         {"LockLeft", true}, {"LockTop", true}, {"TabIndex", 1}, {"DataField", std::string()}};
        const PropertyTable fieldLook = {{"TextFont", std::string("Verdana")}, {"Border", true}, {"BackColor", Color::fromRgb(0xFFFFFF)},
                                         {"UseFocusRing", true}, {"LimitText", 0}, {"Mask", std::string()}, {"Format", std::string()},
                                         {"AcceptTabs", false}, {"AutomaticallyCheckSpelling", false}, {"ReadOnly", false}};
        // AcceptFocus is false, which is why the test expects BevelButtonLogin in the focus chain
        // but not among the tab stops.
        const PropertyTable buttonLook = {{"TextFont", std::string("Verdana")}, {"ButtonType", 0}, {"Bevel", 0}, {"CaptionAlign", 3},
                                          {"CaptionPlacement", 1}, {"CaptionDelta", 0}, {"HasMenu", 0}, {"AcceptFocus", false}};

        add<Label>("StaticTextLogin", 12, labelLook, {{"Left", 50}, {"Top", 103}, {"Width", 289}, {"Height", 31}, {"Text", std::string("LOGIN")}, {"Bold", true}});
        add<Label>("StaticTextLogin1", 10, labelLook, {{"Left", 50}, {"Top", 140}, {"Width", 77}, {"Height", 31}, {"Text", std::string("Account No. : ")}});
        add<TextField>("TextFieldAcctNo", 10, fieldLook, {{"Left", 155}, {"Top", 147}, {"Width", 221}, {"Height", 22}});
        add<TextField>("TextFieldPassword", 10, fieldLook, {{"Left", 155}, {"Top", 179}, {"Width", 221}, {"Height", 22}, {"Password", true}});
        add<BevelButton>("BevelButtonLogin", 10, buttonLook, {{"Left", 298}, {"Top", 255}, {"Width", 78}, {"Height", 22}, {"Caption", std::string("Login")}});
        // ListIndex 0 is asked for here, but the test expects the control to report -1.
        add<PopupMenu>("PopupMenuEvents", 10, {}, {{"Left", 141}, {"Top", 110}, {"Width", 234}, {"Height", 20}, {"InitialValue", std::string()}, {"ListIndex", 0}});
        add<ProgressBar>("ProgressBarProgress", 0, {}, {{"Left", 20}, {"Top", 300}, {"Width", 349}, {"Height", 20}, {"Visible", false}, {"Value", 0}, {"Maximum", 100}});
        // A size of 0 makes add leave TextSize out, so this label shows the default of 12 pixels
        // that the test expects. It is disabled but still visible.
        add<Label>("labelEvent", 0, labelLook, {{"Left", 60}, {"Top", 60}, {"Width", 69}, {"Height", 20}, {"Text", std::string("Event")}, {"Enabled", false}});
        add<CheckBox>("CheckBoxRemember", 10, {}, {{"Left", 50}, {"Top", 213}, {"Width", 326}, {"Height", 20}, {"Caption", std::string("Remember Account No. and Password")}, {"Value", false}, {"TabIndex", 11}});
        // The end points decide the widget's place, not Left, Top, Width and Height: X 20 to 406
        // with both ends included is 406 - 20 + 1 = 387 pixels wide, and Y 95 to 95 is 1 high,
        // hence the expected QRect(20, 95, 387, 1).
        add<Line>("Line2", 0, {}, {{"Left", 0}, {"Top", 0}, {"Width", 100}, {"Height", 50}, {"X1", 20}, {"Y1", 95}, {"X2", 406}, {"Y2", 95}, {"BorderColor", Color::fromRgb(0xDDDDDD)}});
    }

private:
    // Joins the properties in a fixed order: TextSize first, then the shared look, then the
    // control's own entries. A textSize of 0 or less adds no TextSize entry at all.
    template <class T>
    void add(const std::string& name, double textSize, const PropertyTable& look, const PropertyTable& own)
    {
        PropertyTable table;
        if (textSize > 0)
            table.push_back({"TextSize", textSize});
        table.insert(table.end(), look.begin(), look.end());
        table.insert(table.end(), own.begin(), own.end());
        auto control = addControl<T>(name, table);
        // The name is captured by value because the handler runs after this call has returned. The
        // connection is made only once addControl is done, so opened can match made only if Open
        // fires later than that.
        control->Open.connect([this, name] { opened.push_back(name); });
        made.push_back({name, control});
    }
};

// Reads the text through whichever Qt base class the widget has; check boxes and push buttons both
// come in as QAbstractButton. An empty result means either that there is no text or that the
// widget is of another kind, such as the progress bar.
std::string widgetText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText().toStdString();
    return {};
}

} // namespace

// Checks geometry, text, font, state, opening order and focus order of the finished form. The
// per-control checks carry the control's name, so a failure tells which row it belongs to.
TEST(FormTest, WindowBuiltFromPropertyTablesMatchesItsDesign)
{
    auto window = Window::create<FormWindow>();
    ASSERT_TRUE(window->isOpen());

    struct Expected {
        QRect geometry;
        std::string text;
        int pixelSize; // 0: no text
        bool bold;
        bool visible;
        bool enabled;
    };
    // One row per add call in CreateControls, in the same order; a control added or moved there
    // needs the same change here.
    const std::vector<Expected> expected = {
        {QRect(50, 103, 289, 31), "LOGIN", 12, true, true, true},
        {QRect(50, 140, 77, 31), "Account No. : ", 10, false, true, true},
        {QRect(155, 147, 221, 22), "", 10, false, true, true},
        {QRect(155, 179, 221, 22), "", 10, false, true, true},
        {QRect(298, 255, 78, 22), "Login", 10, false, true, true},
        {QRect(141, 110, 234, 20), "", 10, false, true, true},
        {QRect(20, 300, 349, 20), "", 0, false, false, true},
        {QRect(60, 60, 69, 20), "Event", 12, false, true, false}, // the framework's default size
        {QRect(50, 213, 326, 20), "Remember Account No. and Password", 10, false, true, true},
        {QRect(20, 95, 387, 1), "", 0, false, true, true},
    };
    // Must be an ASSERT: the loop below indexes made by the size of expected and would run past
    // its end if made were shorter.
    ASSERT_EQ(window->made.size(), expected.size());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, control] = window->made[i];
        names.push_back(name);
        const Expected& e = expected[i];
        QWidget* w = control->widget();
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->parentWidget(), window->hostWidget()) << name;
        EXPECT_EQ(w->geometry(), e.geometry) << name;
        EXPECT_EQ(widgetText(w), e.text) << name;
        // Visibility is asked relative to the host widget, so the answer depends on the control's
        // own setting and not on whether the window itself is on screen.
        EXPECT_EQ(w->isVisibleTo(window->hostWidget()), e.visible) << name;
        EXPECT_EQ(w->isEnabled(), e.enabled) << name;
        EXPECT_EQ(control->Visible(), e.visible) << name;
        // The progress bar and the line have a pixel size of 0, so their fonts are not looked at.
        if (e.pixelSize > 0) {
            EXPECT_EQ(w->font().pixelSize(), e.pixelSize) << name;
            EXPECT_EQ(w->font().bold(), e.bold) << name;
            // Verdana when installed, else the platform's sans-serif: never an empty or missing face.
            EXPECT_FALSE(QFontInfo(w->font()).family().isEmpty()) << name;
        }
        EXPECT_EQ(window->control(name), control) << "each control answers to its name";
    }
    EXPECT_EQ(window->opened, names) << "controls open in creation order";

    auto password = std::dynamic_pointer_cast<TextField>(window->control("TextFieldPassword"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(password->widget())->echoMode(), QLineEdit::Password);
    EXPECT_EQ(std::dynamic_pointer_cast<PopupMenu>(window->control("PopupMenuEvents"))->ListIndex(), -1);

    // Creation order is the focus chain; the keys reach the controls that take
    // focus in that order, skipping the buttons, which take none.
    std::vector<std::string> chain;
    std::vector<std::string> tabStops;
    QWidget* content = window->hostWidget();
    // Qt's focus chain is a ring, so the walk ends on coming back to the host widget. Widgets that
    // belong to no entry in made are passed over.
    for (QWidget* w = content->nextInFocusChain(); w && w != content; w = w->nextInFocusChain()) {
        for (const auto& [name, control] : window->made) {
            if (control->widget() != w)
                continue;
            chain.push_back(name);
            // A tab stop must take tab focus, be visible and be enabled. The hidden progress bar
            // and the disabled labelEvent each fail one of these, though both stay in chain.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(content) && w->isEnabled())
                tabStops.push_back(name);
        }
    }
    EXPECT_EQ(chain, names);
    EXPECT_EQ(tabStops, (std::vector<std::string>{"TextFieldAcctNo", "TextFieldPassword", "PopupMenuEvents", "CheckBoxRemember"}));
    window->Close();
}
