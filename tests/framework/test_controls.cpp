/*
 * Drives the framework's controls together with the Qt widgets behind them: a test acts on one
 * side, by a setter or by a key, wheel or click event, and checks the other, or counts the events
 * raised. Most tests build a control from a table of design settings through makeInWindow, which
 * opens a window for it, and then cast its widget to the Qt class they expect. Events are sent
 * directly, so most of the tests need no event loop; the animated resize does, and pumps it.
 * Windows stay open until the test or TearDown closes them.
 */
#include "framework/BevelButton.h"
#include "framework/Canvas.h"
#include "framework/CheckBox.h"
#include "framework/Label.h"
#include "framework/Line.h"
#include "framework/ProgressBar.h"
#include "framework/ProgressWheel.h"
#include "framework/ScrollBar.h"
#include "framework/Seams.h"
#include "framework/SmoothResizePack.h"
#include "framework/TextField.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "support/Pump.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace framework;

namespace {

// A window whose controls a test makes in CreateControls.
class TestWindow final : public Window {
public:
    explicit TestWindow(std::function<void(TestWindow&)> build, PropertyTable settings = {})
        : build_(std::move(build)), settings_(std::move(settings)) {}

    void Layout() override
    {
        applyWindowProperties({{"Width", 400}, {"Height", 320}, {"Title", std::string("Controls")}});
        // Applied after the defaults, so that a test's own settings win: the resize test starts at
        // 333 by 321, not at 400 by 320.
        applyWindowProperties(settings_);
    }
    void CreateControls() override { build_(*this); }

private:
    std::function<void(TestWindow&)> build_;
    PropertyTable settings_;
};

// Makes a window holding one control built from the table. The control is named "control", and the
// messages that the design setting tests expect contain that name. A test that needs the window as
// well, to add a second control for example, passes windowOut.
template <class T>
std::shared_ptr<T> makeInWindow(const PropertyTable& table, std::shared_ptr<TestWindow>* windowOut = nullptr)
{
    std::shared_ptr<T> control;
    // CreateControls runs before Window::create returns, so control is set by the time it is
    // handed back. The lambda refers to this call's locals and must not be run again later.
    auto window = Window::create<TestWindow>([&](TestWindow& w) { control = w.addControl<T>("control", table); });
    if (windowOut)
        *windowOut = window;
    return control;
}

// Delivers the press straight to the widget, so it needs neither focus nor an event loop. No
// release follows.
bool sendKey(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    return press.isAccepted();
}

void sendWheel(QWidget* w, int notchesDown)
{
    // Qt counts 120 to a wheel notch and takes a turn towards the user as negative, so two notches
    // down are -240.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120 * notchesDown), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
}

class ControlsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The windows close before the seams are reset, so a time scale set by a test lasts until
        // its windows are gone and does not reach the next test.
        for (auto& w : Window::openWindows())
            w->closeFor(true);
        Seams::reset();
    }
};

} // namespace

TEST_F(ControlsTest, AMistypedDesignSettingFailsTheTestAndTheRestOfTheTableStillApplies)
{
    // This test needs the handler that turns an unknown setting into a test failure, the same kind
    // that the next test puts back after its release branch.
    struct Case {
        const char* kind;
        const char* mistyped;
        // Makes the control from a table that holds the mistyped key before a
        // good one, and reads back what the good one set.
        std::function<std::string(const char* mistyped)> makeAndRead;
    };
    const Case cases[] = {
        {"button", "Captoin",
         [](const char* key) {
             return makeInWindow<BevelButton>({{key, std::string("x")}, {"Caption", std::string("Login")}})->Caption();
         }},
        {"label", "Txet",
         [](const char* key) {
             return makeInWindow<Label>({{key, std::string("x")}, {"Text", std::string("Login")}})->Text();
         }},
        {"text field", "left",  // keys are exact: a wrong letter case is a mistake too
         [](const char* key) {
             // The value read cannot show by itself that "left" was refused, since Left comes
             // later in the table and would win anyway. The expected failure message shows it.
             return std::to_string(makeInWindow<TextField>({{key, 1}, {"Left", 17}})->Left());
         }},
        {"container", "Transparant",
         [](const char* key) {
             // LockLeft is a good setting between the bad one and the one read back. If it were
             // refused too, there would be two failures and the check below would not pass.
             return std::to_string(makeInWindow<Canvas>({{key, true}, {"LockLeft", true}, {"Left", 17}})->Left());
         }},
        {"timer", "Peroid",
         [](const char* key) { return std::to_string(makeInWindow<Timer>({{key, 5}, {"Period", 250}})->Period()); }},
    };
    // Looked up by kind with at(), which throws on a missing key, so a new case above needs its
    // entry here.
    const std::map<std::string, std::string> expected = {
        {"button", "Login"}, {"label", "Login"}, {"text field", "17"}, {"container", "17"}, {"timer", "250"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string read;
        // The macro catches the failure that the handler raises and passes only if there is
        // exactly one, not fatal, whose text contains this message.
        EXPECT_NONFATAL_FAILURE(read = c.makeAndRead(c.mistyped),
                                std::string("Control \"control\" has no design setting \"") + c.mistyped + "\"");
        EXPECT_EQ(read, expected.at(c.kind));
        for (auto& w : Window::openWindows())
            w->closeFor(true);
    }
}

namespace {

// Kept outside the test because Qt takes a plain function as its message handler, which cannot
// capture a local.
std::vector<std::string> qtWarnings;

void keepQtWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        qtWarnings.push_back(message.toStdString());
}

} // namespace

TEST_F(ControlsTest, WithoutAHandlerAMistypedDesignSettingStopsADebugBuildAndIsAWarningInARelease)
{
    // In this style the death test starts the test program afresh for its child instead of going
    // on from a bare fork, which is unreliable once other threads run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#ifdef NDEBUG
    // An empty handler takes away the one that fails tests, leaving the control's own behaviour to
    // be seen. It must be put back below, or later tests would miss mistyped settings.
    Control::setUnknownSettingHandler({});
    qtWarnings.clear();
    const auto previous = qInstallMessageHandler(keepQtWarning);
    const auto timer = makeInWindow<Timer>({{"Peroid", 5}, {"Period", 250}});
    // Qt's former handler returns before anything is checked, so the list holds only what came
    // while the control was made.
    qInstallMessageHandler(previous);
    Control::setUnknownSettingHandler([](const std::string& message) { ADD_FAILURE() << message; });
    EXPECT_EQ(timer->Period(), 250);
    // (the offscreen platform has warnings of its own)
    EXPECT_EQ(std::count(qtWarnings.begin(), qtWarnings.end(), "Control \"control\" has no design setting \"Peroid\""), 1);
#else
    (void)keepQtWarning;
    // The statement runs in a child process, so emptying the handler there leaves this process's
    // handler in place and nothing needs to be put back. The child must die with the message on
    // its error output.
    EXPECT_DEATH(
        {
            Control::setUnknownSettingHandler({});
            makeInWindow<Timer>({{"Period", 250}, {"Peroid", 5}});
        },
        "Control \"control\" has no design setting \"Peroid\"");
#endif
}

TEST_F(ControlsTest, TextFieldReportsKeyCodesBeforeTheFieldAndCanSwallowThem)
{
    auto field = makeInWindow<TextField>({{"Left", 10}, {"Top", 10}, {"Width", 200}, {"Height", 22}, {"Text", std::string("ab")}});
    auto* edit = qobject_cast<QLineEdit*>(field->widget());
    ASSERT_NE(edit, nullptr);
    // The cursor goes behind the b, so that Backspace removes it, Delete finds nothing to its
    // right, and the c lands after the a.
    edit->setCursorPosition(2);

    std::vector<std::string> keys;
    bool swallow = false;
    // Both locals are captured by reference: the handler answers with the value swallow has at
    // that moment, so setting it later changes the same handler.
    field->KeyDown.connect([&](const std::string& key) { keys.push_back(key); return swallow; });

    struct Case {
        int qtKey;
        QString text;
        std::string code;
    };
    // Return and Enter carry the same text, "\r", so the code for Enter, 0x03, has to come from
    // the Qt key and not from the text.
    const std::vector<Case> cases = {
        {Qt::Key_Return, QStringLiteral("\r"), "\r"},
        {Qt::Key_Enter, QStringLiteral("\r"), std::string(1, '\x03')},
        {Qt::Key_Backspace, QStringLiteral("\b"), "\b"},
        {Qt::Key_Delete, QStringLiteral("\x7f"), "\x7f"},
        {Qt::Key_C, QStringLiteral("c"), "c"},
    };
    for (const auto& c : cases) {
        keys.clear();
        sendKey(edit, c.qtKey, c.text);
        // Stops the test when no key was reported, since the next line reads the first entry.
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], c.code);
    }
    EXPECT_EQ(field->Text(), "ac") << "Backspace removed b, c was typed, the other keys edit nothing";

    // The handler now answers true to both keys. Had they got through, the Backspace and the d
    // would have turned "ac" into "ad".
    swallow = true;
    sendKey(edit, Qt::Key_Backspace, QStringLiteral("\b"));
    sendKey(edit, Qt::Key_D, QStringLiteral("d"));
    EXPECT_EQ(field->Text(), "ac") << "a handled key does not reach the field";
}

TEST_F(ControlsTest, TextFieldMasksPasswordsAndRaisesTextChangeForEveryChange)
{
    auto field = makeInWindow<TextField>({{"Width", 200}, {"Height", 22}, {"Password", true}, {"Mask", std::string()},
                                          {"AcceptTabs", false}, {"UseFocusRing", true}, {"LimitText", 0}});
    auto* edit = qobject_cast<QLineEdit*>(field->widget());
    ASSERT_NE(edit, nullptr);
    std::vector<std::string> seen;
    // Reads the text inside the event, so the list also shows that the new text is already in
    // place when TextChange is raised.
    field->TextChange.connect([&] { seen.push_back(field->Text()); });

    field->setText("secret");
    sendKey(edit, Qt::Key_X, QStringLiteral("x"));
    field->setText("secretx"); // unchanged: no event
    EXPECT_EQ(seen, (std::vector<std::string>{"secret", "secretx"}));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // Only the display is masked: the field's Text still gives the characters themselves.
    EXPECT_NE(edit->displayText(), QStringLiteral("secretx"));
    EXPECT_EQ(field->Text(), "secretx");

    field->setSelStart(1);
    // Positions count from 0, so this selects the three characters after the s.
    field->setSelLength(3);
    EXPECT_EQ(field->SelStart(), 1);
    EXPECT_EQ(field->SelLength(), 3);
}

TEST_F(ControlsTest, CheckBoxRaisesActionOnEveryChangeOfValue)
{
    auto box = makeInWindow<CheckBox>({{"Width", 326}, {"Height", 20}, {"Caption", std::string("Remember & go")}, {"Value", false}});
    auto* widget = qobject_cast<QCheckBox*>(box->widget());
    ASSERT_NE(widget, nullptr);
    // Qt takes a single ampersand in a caption as the mark of a shortcut key and does not draw it;
    // doubled, it is drawn once.
    EXPECT_EQ(widget->text(), QStringLiteral("Remember && go")) << "the ampersand shows as it is";
    int actions = 0;
    box->Action.connect([&] { ++actions; });

    widget->click();
    EXPECT_TRUE(box->Value());
    EXPECT_EQ(actions, 1);
    // The click has already set the value to true, so this changes nothing. A real change made by
    // code raises Action just as a click does.
    box->setValue(true);
    EXPECT_EQ(actions, 1) << "no change, no Action";
    box->setValue(false);
    EXPECT_EQ(actions, 2);
    EXPECT_FALSE(widget->isChecked());
    box->setState(CheckBox::Indeterminate);
    EXPECT_EQ(widget->checkState(), Qt::PartiallyChecked);
    widget->click();
    EXPECT_NE(box->State(), CheckBox::Indeterminate) << "a click never leaves the box indeterminate";
}

TEST_F(ControlsTest, BevelButtonClicksWithoutTakingFocus)
{
    const PropertyTable design = {{"Left", 298}, {"Top", 255}, {"Width", 78}, {"Height", 22}, {"Caption", std::string("Login")},
                                  {"ButtonType", 0}, {"Bevel", 0}, {"CaptionAlign", 3}, {"CaptionPlacement", 1},
                                  {"CaptionDelta", 0}, {"HasMenu", 0}, {"IconAlign", 0}, {"Value", false},
                                  {"HasBackColor", false}, {"AcceptFocus", false}};
    auto button = makeInWindow<BevelButton>(design);
    // The table was applied once when the button was made; applying each entry again shows its
    // answer. The unknown name further down is only answered with false, while in a design table
    // it would be reported.
    for (const auto& [name, value] : design)
        EXPECT_TRUE(button->applyProperty(name, value)) << name;
    EXPECT_FALSE(button->applyProperty("NoSuchSetting", 1));

    auto* widget = qobject_cast<QPushButton*>(button->widget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), QStringLiteral("Login"));
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    int actions = 0;
    button->Action.connect([&] { ++actions; });
    widget->click();
    button->Push();
    EXPECT_EQ(actions, 2);
    button->setEnabled(false);
    button->Push();
    // Enabled again before it is hidden, so that the last Push is stopped by the hiding alone.
    button->setEnabled(true);
    button->setVisible(false);
    button->Push();
    EXPECT_EQ(actions, 2) << "a disabled or hidden button cannot be pushed";
}

TEST_F(ControlsTest, ProgressBarShowsOutOfRangeValuesClampedAndZeroMaximumAsBusy)
{
    auto bar = makeInWindow<ProgressBar>({{"Left", 20}, {"Top", 63}, {"Width", 264}, {"Height", 8}, {"Value", 0}, {"Maximum", 100}});
    auto* widget = qobject_cast<QProgressBar*>(bar->widget());
    ASSERT_NE(widget, nullptr);
    struct Case {
        int maximum, value, shownMaximum, shownValue;
    };
    // The bar's own Value keeps what was set, 150 or -5, and only the widget is held to the range,
    // at 100 or 0. The case with maximum 0 must stay last, because the checks after the loop look
    // at the state it leaves.
    const std::vector<Case> cases = {
        {100, 40, 100, 40}, {100, 150, 100, 100}, {100, -5, 100, 0}, {3, 2, 3, 2}, {0, 7, 0, 0},
    };
    for (const auto& c : cases) {
        bar->setMaximum(c.maximum);
        bar->setValue(c.value);
        EXPECT_EQ(bar->Value(), c.value);
        EXPECT_EQ(widget->maximum(), c.shownMaximum) << c.maximum << "/" << c.value;
        // A widget with maximum 0 shows no position, so there is no value to compare.
        if (c.shownMaximum > 0) {
            EXPECT_EQ(widget->value(), c.shownValue) << c.maximum << "/" << c.value;
        }
    }
    EXPECT_TRUE(bar->isIndeterminate());
    // Minimum and maximum both 0 is how a Qt progress bar is told to show itself as busy.
    EXPECT_EQ(widget->minimum(), 0);
}

TEST_F(ControlsTest, ScrollBarKeepsItsValueInRangeAndRaisesValueChangedOnEveryChange)
{
    std::shared_ptr<TestWindow> window;
    // No setting names the direction: 19 by 314 is taller than wide and gives a vertical bar,
    // while the 200 by 16 bar at the end comes out horizontal.
    auto bar = makeInWindow<ScrollBar>({{"Left", 308}, {"Top", 3}, {"Width", 19}, {"Height", 314}, {"Minimum", 0},
                                        {"Value", 0}, {"Maximum", 100}, {"LineStep", 1}, {"PageStep", 20},
                                        {"LiveScroll", false}, {"Enabled", false}},
                                       &window);
    auto* widget = qobject_cast<QScrollBar*>(bar->widget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->orientation(), Qt::Vertical);
    std::vector<int> values;
    bar->ValueChanged.connect([&] { values.push_back(bar->Value()); });

    // Raising the maximum leaves the value at 0 and raises nothing. Then 86 is reported once,
    // though set twice, 999 stops at 258, the new maximum pulls the value down to 172, and -4
    // stops at 0. The bar is disabled all along, which holds back neither setter nor event.
    bar->setMaximum(258);
    bar->setValue(86);
    bar->setValue(86);
    bar->setValue(999);
    bar->setMaximum(172); // the value follows the new end
    bar->setValue(-4);
    widget->setValue(43); // the user drags
    EXPECT_EQ(values, (std::vector<int>{86, 258, 172, 0, 43}));
    EXPECT_EQ(widget->value(), 43);

    // The owner's wheel handler moves the bar; the bar does not move again by itself.
    bar->MouseWheel.connect([&](int, int, int, int dy) {
        // While the bar is disabled this puts 43 back to 0, which shows that the handler ran.
        // Enabled, two notches add a dy of 2; had the bar moved by its own line step of 1 as well,
        // it would stand at 4.
        bar->setValue(bar->Enabled() ? bar->Value() + dy : 0);
        return false;
    });
    sendWheel(widget, 1);
    EXPECT_EQ(bar->Value(), 0) << "a disabled bar's handler still gets the wheel";
    bar->setEnabled(true);
    sendWheel(widget, 2);
    EXPECT_EQ(bar->Value(), 2);

    bar->MouseWheel.disconnect();
    // With the handler gone the bar moves itself: one notch of 10 takes it from 2 to 12.
    bar->setLineStep(10);
    sendWheel(widget, 1);
    EXPECT_EQ(bar->Value(), 12) << "unhandled, the wheel moves a line per notch";

    auto flat = window->addControl<ScrollBar>("flat", {{"Width", 200}, {"Height", 16}});
    EXPECT_EQ(qobject_cast<QScrollBar*>(flat->widget())->orientation(), Qt::Horizontal);
}

// A control's text colour is its look while it can be used; disabled, it is
// drawn as the style draws disabled controls, so that it shows it cannot be.
TEST_F(ControlsTest, DisabledControlsAreDrawnInTheStylesDisabledLook)
{
    const Color setting = Color::fromRgb(0x102030);
    const QColor settingColor(0x10, 0x20, 0x30);
    struct Case {
        const char* name;
        std::function<std::shared_ptr<RectControl>()> make;
        QPalette::ColorRole role;
    };
    const PropertyTable box = {{"Left", 10}, {"Top", 10}, {"Width", 120}, {"Height", 24}, {"TextColor", setting}};
    // Takes its table by value and puts the shared settings in front, so box stays as it is for
    // the next control.
    auto with = [&box](PropertyTable more) {
        more.insert(more.begin(), box.begin(), box.end());
        return more;
    };
    // Each kind draws its text with a palette role of its own, so the role to look at belongs to
    // the case.
    const std::vector<Case> cases = {
        {"button", [&] { return makeInWindow<BevelButton>(with({{"Caption", std::string("Import Folder")}})); },
         QPalette::ButtonText},
        {"label", [&] { return makeInWindow<Label>(with({{"Text", std::string("Step 2: Collection")}})); },
         QPalette::WindowText},
        {"text field", [&] { return makeInWindow<TextField>(with({{"Text", std::string("New event")}})); },
         QPalette::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two controls made alike, one left enabled as the pattern that the other is compared
        // with, first disabled and then enabled again.
        auto enabled = c.make();
        auto disabled = c.make();
        disabled->setEnabled(false);
        QWidget* on = enabled->widget();
        QWidget* off = disabled->widget();
        ASSERT_TRUE(on && off);
        const auto colour = [&c](QWidget* w, QPalette::ColorGroup group) {
            return w->palette().color(group, c.role).name().toStdString();
        };
        EXPECT_EQ(colour(on, QPalette::Active), settingColor.name().toStdString());
        EXPECT_EQ(colour(on, QPalette::Inactive), settingColor.name().toStdString());
        // Asks the application for the palette of this class of widget, not the widget for its
        // own, so the text colour set on the control has no part in it. If the two colours were
        // equal, the comparison below would prove nothing, hence the assertion.
        const QColor styleDisabled = QApplication::palette(off).color(QPalette::Disabled, c.role);
        ASSERT_NE(styleDisabled, settingColor);
        EXPECT_EQ(colour(off, QPalette::Disabled), styleDisabled.name().toStdString());
        EXPECT_NE(on->grab().toImage(), off->grab().toImage()) << "drawn differently";

        disabled->setEnabled(true);
        EXPECT_EQ(off->grab().toImage(), on->grab().toImage()) << "and alike again once enabled";
    }
}

TEST_F(ControlsTest, LineIsPlacedByItsEndPointsWhateverTheBoxSettingsSay)
{
    const QRgb grey = qRgb(0xDD, 0xDD, 0xDD);
    // Tried with the box before the end points and after them, so that neither order of the table
    // lets the box win.
    for (bool boxFirst : {true, false}) {
        PropertyTable points = {{"X1", 20}, {"Y1", 165}, {"X2", 512}, {"Y2", 164}, {"BorderWidth", 1}, {"BorderColor", Color::fromRgb(0xDDDDDD)}};
        PropertyTable box = {{"Left", 0}, {"Top", 0}, {"Width", 100}, {"Height", 50}};
        PropertyTable table = boxFirst ? box : points;
        table.insert(table.end(), (boxFirst ? points : box).begin(), (boxFirst ? points : box).end());
        auto line = makeInWindow<Line>(table);
        // Both ends belong to the line: x 20 to 512 makes 493 columns, and y 164 to 165 makes 2
        // rows with the smaller y on top.
        EXPECT_EQ(line->widget()->geometry(), QRect(20, 164, 493, 2)) << boxFirst;
        // Mouse events pass through the line to whatever lies beneath it.
        EXPECT_TRUE(line->widget()->testAttribute(Qt::WA_TransparentForMouseEvents));

        const QImage image = line->widget()->grab().toImage();
        // Inside the widget y 165 is row 1 and y 164 is row 0, and x 512 is column 492, so the
        // line rises from lower left to upper right.
        EXPECT_EQ(image.pixel(0, 1) & 0xFFFFFF, grey & 0xFFFFFF) << "left end at y 165";
        EXPECT_EQ(image.pixel(492, 0) & 0xFFFFFF, grey & 0xFFFFFF) << "right end at y 164";
    }
}

TEST_F(ControlsTest, LabelShowsMarkupAsPlainText)
{
    auto label = makeInWindow<Label>({{"Width", 266}, {"Height", 36}, {"Multiline", true}, {"TextAlign", 3},
                                      {"Text", std::string("<b>Error</b> &amp; more\r\nline two")}});
    auto* widget = qobject_cast<QLabel*>(label->widget());
    ASSERT_NE(widget, nullptr);
    // Left to itself a QLabel guesses the format and would draw the b tag as bold, so the format
    // has to be fixed.
    EXPECT_EQ(widget->textFormat(), Qt::PlainText);
    EXPECT_EQ(widget->text(), QStringLiteral("<b>Error</b> &amp; more\nline two"));
    // The widget gets a bare \n for the line end, while Text gives back the \r\n exactly as it was
    // set.
    EXPECT_EQ(label->Text(), "<b>Error</b> &amp; more\r\nline two");
    EXPECT_TRUE(widget->wordWrap());
    EXPECT_TRUE(widget->alignment() & Qt::AlignRight);
}

TEST_F(ControlsTest, ProgressWheelSpinsWhileVisible)
{
    auto wheel = makeInWindow<ProgressWheel>({{"Left", 27}, {"Top", 11}, {"Width", 16}, {"Height", 16},
                                              {"Visible", false}, {"Enabled", false}, {"LockLeft", true}, {"TabIndex", 1}});
    EXPECT_FALSE(wheel->isSpinning());
    wheel->setEnabled(true);
    wheel->setVisible(true);
    EXPECT_TRUE(wheel->isSpinning());
    // The wheel is still enabled here, so hiding it is enough to stop it.
    wheel->setVisible(false);
    EXPECT_FALSE(wheel->isSpinning());
}

TEST_F(ControlsTest, SmoothResizeAnimatesAndEndsExactlyAtTheTarget)
{
    auto window = Window::create<TestWindow>([](TestWindow&) {},
                                            PropertyTable{{"Width", 333}, {"Height", 321}, {"MaxWidth", 389}, {"MaxHeight", 321}, {"Resizeable", false}});
    SmoothResizePack(window, 200, 200);
    // No events run between the two calls, so the first resize has no time to take a step.
    SmoothResizePack(window, 320, 96); // replaces the first
    EXPECT_TRUE(SmoothResizeRunning(*window));
    std::vector<std::pair<int, int>> sizes;
    // Notes each new size before asking whether the resize still runs, so that the final size gets
    // into the list too.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        if (sizes.empty() || sizes.back() != std::make_pair(window->Width(), window->Height()))
            sizes.emplace_back(window->Width(), window->Height());
        return !SmoothResizeRunning(*window);
    }));
    EXPECT_EQ(window->Width(), 320);
    EXPECT_EQ(window->Height(), 96);
    EXPECT_GT(sizes.size(), 2u) << "it goes through steps";
    // A step towards the first target, 200 by 200, would sooner or later take the width below 320.
    for (const auto& [w, h] : sizes) {
        EXPECT_GE(w, 320);
        EXPECT_LE(w, 333);
        EXPECT_GE(h, 96) << "never beyond the target: the first resize was dropped";
    }

    // A window that closes during the animation stops it safely.
    SmoothResizePack(window, 300, 200);
    window->Close();
    // Gives a step that might still be due the time to arrive at the closed window. The test's
    // pointer keeps the window object alive for the question that follows.
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(SmoothResizeRunning(*window));

    // Set before the resize starts; TearDown's reset takes it back. No events are pumped
    // afterwards, so the size must be reached before SmoothResizePack returns.
    Seams::instance().timeScale = 0.001;
    auto quick = Window::create<TestWindow>([](TestWindow&) {});
    SmoothResizePack(quick, 250, 150);
    EXPECT_EQ(quick->Width(), 250) << "at a tiny time scale the resize is immediate";
    EXPECT_EQ(quick->Height(), 150);
}
