/*
 * Checks how Variant turns values into numbers and text, and how PopupMenu keeps its rows, tags,
 * selection and Change signal in step with the Qt combo box beneath it. The fixture opens a fresh
 * window for each menu test, and that window logs the index seen by each Change. Tests drive the
 * menu through its own methods or through the combo box, then look at the menu, the widget or the
 * log. Two of them empty the log midway, so that a later check ignores changes made while setting
 * up.
 */
#include "framework/PopupMenu.h"
#include "framework/Variant.h"
#include "framework/Window.h"
#include "support/Pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using namespace framework;

namespace {

class PopupWindow final : public Window {
public:
    std::shared_ptr<PopupMenu> menu;
    std::vector<int> changes; // ListIndex as each Change saw it

    void Layout() override { applyWindowProperties({{"Width", 300}, {"Height", 120}, {"Title", std::string("Popup")}}); }
    void CreateControls() override
    {
        // The ListIndex of 0 arrives before a row exists, so the menu has to drop it rather than
        // keep it for the first AddRow.
        menu = addControl<PopupMenu>("PopupMenuEvents", {{"Left", 20}, {"Top", 20}, {"Width", 234}, {"Height", 20},
                                                         {"InitialValue", std::string()}, {"ListIndex", 0}});
        // Reading ListIndex inside the handler shows that the index is already updated when Change
        // is raised. Connecting after addControl keeps the starting properties out of the log.
        menu->Change.connect([this] { changes.push_back(menu->ListIndex()); });
    }

    // Gives null for a widget of another class, and the tests use the result unchecked, so the
    // menu must stay built on a QComboBox.
    QComboBox* combo() const { return qobject_cast<QComboBox*>(menu->widget()); }
};

class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override { window = Window::create<PopupWindow>(); }
    void TearDown() override
    {
        for (auto& w : Window::openWindows())
            w->closeFor(true);
    }

    std::shared_ptr<PopupWindow> window;
};

} // namespace

TEST(VariantTest, ConvertsAsTheFrameworkReadsNumbers)
{
    struct Case {
        Variant value;
        int asInt;
        std::string asText;
    };
    // Text is read as its leading whole number: blanks in front are skipped and reading stops at
    // the first character that does not fit, so " 42abc" gives 42 and "12.7" gives 12. Real
    // numbers lose their fraction towards zero (-3.5 gives -3), and values beyond int stop at
    // INT_MAX or INT_MIN.
    const std::vector<Case> cases = {
        {Variant(), 0, ""},
        {Variant("17"), 17, "17"},
        {Variant(" 42abc"), 42, " 42abc"},
        {Variant("abc"), 0, "abc"},
        {Variant("-12"), -12, "-12"},
        {Variant("12.7"), 12, "12.7"},
        {Variant(17.0), 17, "17"},
        {Variant(17.9), 17, "17.9"},
        {Variant(-3.5), -3, "-3.5"},
        {Variant(5), 5, "5"},
        {Variant("99999999999"), INT_MAX, "99999999999"},
        {Variant(1e20), INT_MAX, "1e+20"},
        {Variant(std::int64_t{-5000000000}), INT_MIN, "-5000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toInt(), c.asInt) << c.asText;
        EXPECT_EQ(c.value.toString(), c.asText);
    }
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_FALSE(Variant("").isEmpty()) << "an empty text is a value";
    EXPECT_EQ(Variant("17").toInt(), Variant(17.0).toInt()) << "an id as text or as a real number is the same id";
}

TEST_F(PopupMenuTest, AddingRowsNeverSelectsAndOnlyRealSelectionChangesRaiseChange)
{
    auto& menu = *window->menu;
    EXPECT_EQ(menu.ListIndex(), -1) << "the design's ListIndex 0 on an empty menu is ignored";

    menu.AddRow("Select an Event");
    menu.AddRow("A && B");
    EXPECT_EQ(menu.ListIndex(), -1);
    EXPECT_EQ(window->combo()->currentIndex(), -1) << "Qt must not pick the first row by itself";
    EXPECT_TRUE(window->changes.empty());

    // Each step: the index set by code and the selection and Change log after it.
    struct Step {
        int set;
        int expected;
        // The whole log so far, not just this step's part, so an ignored step repeats the list of
        // the step before.
        std::vector<int> changes;
    };
    const std::vector<Step> steps = {
        {0, 0, {0}},
        {0, 0, {0}},         // the same row again is no change
        {2, 0, {0}},         // beyond the rows: ignored
        {-7, 0, {0}},        // below -1: ignored
        {1, 1, {0, 1}},
        {-1, -1, {0, 1, -1}},
    };
    for (const auto& step : steps) {
        menu.setListIndex(step.set);
        EXPECT_EQ(menu.ListIndex(), step.expected) << "set " << step.set;
        EXPECT_EQ(window->combo()->currentIndex(), step.expected) << "set " << step.set;
        EXPECT_EQ(window->changes, step.changes) << "set " << step.set;
    }

    // The user's choice is a change as well.
    window->combo()->setCurrentIndex(1);
    // The last step left nothing selected, so choosing row 1 in the widget is a real change and
    // must travel back into the menu.
    EXPECT_EQ(menu.ListIndex(), 1);
    EXPECT_EQ(window->changes.back(), 1);
    EXPECT_EQ(menu.Text(), "A && B");
}

TEST_F(PopupMenuTest, StoredTextKeepsDoubledAmpersandsAndShowsOne)
{
    auto& menu = *window->menu;
    menu.AddRow("Smith && Jones");
    menu.AddRow("R&D");
    EXPECT_EQ(menu.List(0), "Smith && Jones");
    EXPECT_EQ(window->combo()->itemText(0), QStringLiteral("Smith & Jones"));
    EXPECT_EQ(window->combo()->itemText(1), QStringLiteral("RD")) << "a lone & marks a shortcut and is not shown";
    EXPECT_EQ(menu.List(5), "");
    EXPECT_EQ(menu.Text(), "") << "no row selected";

    // Pairs are taken from the left: "&&&&" is two pairs and shows "&&", while a single "&" leaves
    // nothing.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"A&&B", "A&B"}, {"&&&&", "&&"}, {"&", ""}, {"a&&", "a&"}, {"plain", "plain"}};
    for (const auto& [stored, expected] : shown)
        EXPECT_EQ(PopupMenu::shownText(stored), expected) << stored;
}

TEST_F(PopupMenuTest, RowTagsFollowTheirRowsAndRemovalAdjustsTheSelectionQuietly)
{
    auto& menu = *window->menu;
    menu.AddRow("Select an Event");
    menu.AddRow("first");
    menu.setRowTag(1, Variant("17"));
    menu.AddRow("second");
    menu.setRowTag(menu.ListCount() - 1, Variant(18.0));
    menu.setRowTag(9, Variant(1)); // out of range: ignored

    EXPECT_TRUE(menu.RowTag(0).isEmpty());
    EXPECT_EQ(menu.RowTag(0).toInt(), 0) << "a row without a tag reads as 0";
    EXPECT_EQ(menu.RowTag(1).toInt(), 17);
    EXPECT_EQ(menu.RowTag(2).toInt(), 18);
    EXPECT_TRUE(menu.RowTag(-1).isEmpty());
    EXPECT_TRUE(menu.RowTag(3).isEmpty());

    menu.setListIndex(2);
    window->changes.clear();
    menu.InsertRow(1, "inserted");
    EXPECT_EQ(menu.ListIndex(), 3) << "the same row stays selected";
    EXPECT_EQ(menu.RowTag(3).toInt(), 18);
    EXPECT_EQ(window->combo()->itemText(window->combo()->currentIndex()), QStringLiteral("second"));

    // The rows are now "Select an Event", "inserted", "first", "second", with 3 selected. Removing
    // row 0 moves the selection down to 2, and removing row 2 then takes the selected row itself.
    menu.RemoveRow(0);
    EXPECT_EQ(menu.ListIndex(), 2);
    EXPECT_EQ(menu.List(2), "second");
    menu.RemoveRow(2);
    EXPECT_EQ(menu.ListIndex(), -1) << "the selected row is gone";
    menu.RemoveRow(10);
    EXPECT_EQ(menu.ListCount(), 2);

    menu.setListIndex(1);
    // Selecting "first" gave the deletion a selection to drop; emptying the log afterwards means
    // an entry found below could only come from DeleteAllRows.
    window->changes.clear();
    menu.DeleteAllRows();
    EXPECT_EQ(menu.ListCount(), 0);
    EXPECT_EQ(menu.ListIndex(), -1);
    EXPECT_EQ(window->combo()->count(), 0);
    EXPECT_TRUE(window->changes.empty()) << "only selections raise Change";
}

TEST_F(PopupMenuTest, WheelDoesNotChangeTheChoiceAndAClosedMenuStaysQuiet)
{
    auto& menu = *window->menu;
    menu.AddRow("a");
    menu.AddRow("b");
    menu.setListIndex(0);
    // One notch down, with row 0 of two selected, so a plain QComboBox would have a next row to
    // move to.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->combo(), &wheel);
    EXPECT_EQ(menu.ListIndex(), 0);

    // A second owner keeps the menu usable whatever the window does with its own pointer. Going
    // from row 0 to row 1 would raise Change in an open window, while rows can still be added
    // after closing.
    auto kept = window->menu;
    window->Close();
    window->changes.clear();
    kept->setListIndex(1);
    kept->AddRow("c");
    EXPECT_TRUE(window->changes.empty());
    EXPECT_EQ(kept->ListCount(), 3);
}
