/*
 * Drives a link control and a group of radio buttons with simulated mouse events and checks what
 * their owner hears, what reaches the launcher and what is drawn. The fixture builds a fresh
 * window for each test, whose handlers append to one trace that the tests compare whole. Events
 * raised while the window is created are already in that trace when a test body starts, so a test
 * that looks at later events clears it first. The drawing tests skip the mouse: they set
 * properties, call buildBuffer and read pixels from the resulting picture.
 */
#include "framework/DialogAnswer.h"
#include "framework/Launcher.h"
#include "framework/Picture.h"
#include "framework/Window.h"
#include "common/CanvasRadioButton.h"
#include "common/DesktopOpen.h"
#include "common/ProjectPictures.h"
#include "common/StaticTextLink.h"
#include "support/DialogExpectations.h"
#include "support/ShellFixture.h"

#include <memory>
#include <string>
#include <vector>

using testsupport::click;

namespace {

const framework::Color gold = framework::Color::fromRgb(0xBEA23E);

// A window holding two links and three radio buttons, as the program's forms
// lay them out, recording what reaches the owner.
class ControlsWindow final : public framework::Window {
public:
    std::vector<std::string> trace;
    // When set, the MouseDown handler gives it to the link in the middle of a click; empty leaves
    // the link's own address alone.
    std::string urlFromMouseDown;

    std::shared_ptr<StaticTextLink> Link;
    std::shared_ptr<StaticTextLink> DisabledLink;
    std::shared_ptr<CanvasRadioButton> RadioA;
    std::shared_ptr<CanvasRadioButton> RadioB;
    std::shared_ptr<CanvasRadioButton> RadioC;

protected:
    void Layout() override { applyWindowProperties({{"Width", 400}, {"Height", 200}, {"Title", std::string("controls")}}); }

    void CreateControls() override
    {
        // Designed in black so that a test can tell the control's own colour from the designed
        // one.
        Link = addControl<StaticTextLink>("Link", {{"Left", 10}, {"Top", 10}, {"Width", 200}, {"Height", 20},
                                                  {"Text", std::string("Sign Up")},
                                                  {"TextColor", framework::Color::fromRgb(0x000000)}});
        Link->loadURL.connect([this] { trace.push_back("loadURL"); });
        Link->Open.connect([this] { trace.push_back("Open"); });
        Link->MouseDown.connect([this] {
            trace.push_back("MouseDown");
            if (!urlFromMouseDown.empty())
                Link->url = urlFromMouseDown;
        });
        // No handlers are connected here, so this link's events stay out of the trace.
        DisabledLink = addControl<StaticTextLink>("DisabledLink", {{"Left", 10}, {"Top", 40}, {"Width", 200},
                                                                  {"Height", 20}, {"Enabled", false}});

        int top = 70;
        // The loop goes over the addresses of the fields, so each assignment fills the field
        // itself. The tops come out as 70, 95 and 120.
        for (auto* radio : {&RadioA, &RadioB, &RadioC}) {
            *radio = addControl<CanvasRadioButton>("Radio", {{"Left", 10}, {"Top", top}, {"Width", 300}, {"Height", 20}});
            top += 25;
            // A raw pointer, because a shared one held by the button's own handler would keep the
            // button alive. The caption is read when the Action arrives, so the captions set after
            // this loop are the ones traced.
            auto* self = radio->get();
            self->Action.connect([this, self] { trace.push_back("Action " + self->caption); });
        }
        RadioA->caption = "A";
        RadioB->caption = "B";
        RadioC->caption = "C";
    }
};

class ShellControls : public testsupport::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        window = framework::Window::create<ControlsWindow>();
    }

    std::shared_ptr<ControlsWindow> window;
};

} // namespace

// The first check reads the trace untouched since creation: loadURL comes before Open, and both
// come without a click.
TEST_F(ShellControls, ALinkOpensItsAddressAfterTellingItsOwner)
{
    EXPECT_EQ(window->trace, (std::vector<std::string>{"loadURL", "Open"}));
    EXPECT_EQ(window->Link->TextColor(), gold) << "the link colour replaces the designed one";
    EXPECT_TRUE(window->Link->Underline());
    EXPECT_TRUE(window->Link->Transparent());

    struct Case {
        const char* name;
        std::string url;
        bool showNow;
        std::string setByOwner;
        // The complete list of addresses expected from one click; empty means that nothing is
        // opened.
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases = {
        {"plain", "https://example.test/registration/", true, "", {"https://example.test/registration/"}},
        {"showNow off", "https://example.test/", false, "", {}},
        {"no address", "", true, "", {}},
        {"address set by the owner's MouseDown", "", true, "https://example.test/late", {"https://example.test/late"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The launcher's record is compared whole, so addresses from the previous case must be
        // gone.
        framework::Launcher::reset();
        framework::Launcher::recordOnly(true);
        window->trace.clear();
        window->Link->url = c.url;
        window->Link->showNow = c.showNow;
        window->urlFromMouseDown = c.setByOwner;
        click(*window->Link);
        // A click repeats neither loadURL nor Open. In the last case the link has no address until
        // this handler runs, so the address must be read after MouseDown has been delivered.
        EXPECT_EQ(window->trace, std::vector<std::string>{"MouseDown"});
        EXPECT_EQ(framework::Launcher::shownURLs(), c.opened);
    }
}

// An address the desktop cannot open (no browser) is shown, so that the user
// can open it by hand; one that opens says nothing.
TEST_F(ShellControls, ALinkNoBrowserOpensShowsItsAddress)
{
    using testsupport::DialogExpectations;
    const std::string url = "https://example.test/registration/";
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "a browser opens it" : "no browser");
        framework::Launcher::reset();
        // The hook's result plays the desktop's answer: false stands for a failed opening. The
        // attempt is recorded either way, as the check after the click expects.
        framework::Launcher::setShowURLHook([opens](const std::string&) { return opens; });
        DialogExpectations::clearShown();
        // The answer has to be ready before the click, since the message is shown while the click
        // is handled. It is given only when a message is expected.
        if (!opens)
            DialogExpectations::answer(framework::DialogAnswer::ok());
        window->Link->url = url;
        click(*window->Link);
        EXPECT_EQ(framework::Launcher::shownURLs(), std::vector<std::string>{url});
        const auto shown = DialogExpectations::shownMessages();
        if (opens) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        // Stops the test here if the list is empty, because front() needs an element.
        ASSERT_EQ(shown.size(), 1u);
        // Finding the text at position 0 means that the message begins with it; the address may
        // stand anywhere.
        EXPECT_EQ(shown.front().rfind(DesktopOpen::kAddressNotOpened, 0), 0u) << shown.front();
        EXPECT_NE(shown.front().find(url), std::string::npos) << shown.front();
    }
}

TEST_F(ShellControls, TheLinkCursorAndUnderlineFollowTheMouseOnlyWhileEnabled)
{
    auto& link = *window->Link;
    testsupport::mouseEnter(link);
    EXPECT_EQ(link.mouseCursor(), framework::MouseCursor::FingerPointer);
    testsupport::mouseLeave(link);
    EXPECT_EQ(link.mouseCursor(), framework::MouseCursor::Standard);
    EXPECT_TRUE(link.Underline()) << "an enabled link stays underlined";

    auto& disabled = *window->DisabledLink;
    // Being disabled takes away the underline and the finger cursor but not the link colour.
    EXPECT_EQ(disabled.TextColor(), gold);
    EXPECT_FALSE(disabled.Underline());
    testsupport::mouseEnter(disabled);
    EXPECT_EQ(disabled.mouseCursor(), framework::MouseCursor::Standard);
    EXPECT_FALSE(disabled.Underline());
}

TEST_F(ShellControls, RadioButtonsOfAGroupSelectOneAtATime)
{
    auto& a = window->RadioA;
    auto& b = window->RadioB;
    auto& c = window->RadioC;
    // Grouping works in both directions: c never makes a call, yet ends with a and b as peers.
    // Repeated pairs add nothing and null is ignored, so six calls leave two peers each, in the
    // order they were first joined.
    a->groupRadioButton(b);
    b->groupRadioButton(a);
    a->groupRadioButton(b);
    a->groupRadioButton(c);
    b->groupRadioButton(c);
    a->groupRadioButton(nullptr);
    EXPECT_EQ(a->peers(), (std::vector<std::shared_ptr<CanvasRadioButton>>{b, c})) << "each peer listed once";
    EXPECT_EQ(b->peers(), (std::vector<std::shared_ptr<CanvasRadioButton>>{a, c}));
    EXPECT_EQ(c->peers(), (std::vector<std::shared_ptr<CanvasRadioButton>>{a, b}));
    EXPECT_FALSE(a->buffer) << "nothing is drawn before buildBuffer";

    struct Step {
        std::shared_ptr<CanvasRadioButton> clicked;
        std::vector<bool> values;  // a, b, c afterwards
    };
    // The steps run in order on the same buttons, each starting from the selection the previous
    // one left.
    const std::vector<Step> steps = {
        {b, {false, true, false}},
        {c, {false, false, true}},
        {c, {false, false, true}},  // already selected: still an Action
        {a, {true, false, false}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.clicked->caption);
        window->trace.clear();
        click(*step.clicked);
        // Only the clicked button raises an Action; a peer that loses its selection does so
        // silently.
        EXPECT_EQ(window->trace, std::vector<std::string>{"Action " + step.clicked->caption});
        EXPECT_EQ((std::vector<bool>{a->Value, b->Value, c->Value}), step.values);
        EXPECT_TRUE(step.clicked->buffer) << "the clicked button is redrawn";
    }
    EXPECT_TRUE(b->buffer && c->buffer) << "deselected peers are redrawn";

    // Setting Value from code changes only the property.
    window->trace.clear();
    // The last step left a selected, so both a and b are now on: a click enforces the single
    // selection, an assignment does not.
    b->Value = true;
    EXPECT_TRUE(a->Value);
    EXPECT_TRUE(window->trace.empty());
}

TEST_F(ShellControls, ARadioButtonIsTheMaskedPictureAndItsCaptionOnATransparentGround)
{
    auto& button = *window->RadioA;
    button.caption = "Create New Event";
    button.Value = true;
    button.buildBuffer();
    ASSERT_TRUE(button.buffer);
    const auto& picture = *button.buffer;
    EXPECT_EQ(picture.Width(), 300);
    EXPECT_EQ(picture.Height(), 20);

    auto unselected = radioButtonUnselectPicture();
    ASSERT_TRUE(unselected);
    // The picture is centred vertically; one 16 pixels high would start at row 2. Its size comes
    // from the unselected picture although the button is selected, so the sampled points rely on
    // both having the same size.
    const int y = (20 - unselected->Height()) / 2;
    EXPECT_EQ(picture.Alpha(unselected->Width() / 2, y + unselected->Height() / 2), 255) << "the button shows";
    EXPECT_EQ(picture.Alpha(0, y), 0) << "outside the button's round shape";
    EXPECT_EQ(picture.Alpha(299, 19), 0) << "beyond the caption";

    int captionPixels = 0;
    // The caption area starts 5 pixels right of the picture. Pixels at about half opacity or less
    // are skipped, so faint glyph edges are not held to pure black.
    for (int x = unselected->Width() + 5; x < 300; ++x)
        for (int row = 0; row < 20; ++row)
            if (picture.Alpha(x, row) > 128) {
                ++captionPixels;
                EXPECT_EQ(picture.Pixel(x, row), framework::Color::fromRgb(0x000000));
            }
    // Without a minimum count, a button with no caption drawn would pass the colour check above.
    EXPECT_GT(captionPixels, 20) << "the caption is drawn in black";
}

// The caption sits on a baseline chosen by the text size, and a caption too
// wide for the room right of the picture is raised to leave room for a
// second line. Measured on the glyphs of a caption without descenders.
TEST_F(ShellControls, TheCaptionsBaselineFollowsTheSizeAndAWrappedCaptionIsRaised)
{
    auto& button = *window->RadioA;
    const auto unselected = radioButtonUnselectPicture();
    ASSERT_TRUE(unselected);
    // The first and last picture rows holding caption pixels; -1 means that none were found.
    struct Glyphs {
        int top = -1, bottom = -1;
    };
    // Changes the one shared button and rebuilds it, so each call sets width, size and caption
    // anew and owes nothing to the call before.
    const auto measure = [&](int fontSize, int width, const std::string& caption) {
        button.setWidth(width);
        button.fontSize = fontSize;
        button.caption = caption;
        button.buildBuffer();
        Glyphs found;
        if (!button.buffer)
            return found;
        const auto& picture = *button.buffer;
        for (int row = 0; row < picture.Height(); ++row)
            for (int x = unselected->Width() + 5; x < picture.Width(); ++x)
                if (picture.Alpha(x, row) > 128) {
                    // Rows are scanned downwards, so the first hit fixes the top and the last one
                    // leaves the bottom.
                    if (found.top < 0)
                        found.top = row;
                    found.bottom = row;
                }
        return found;
    };
    const Glyphs ten = measure(10, 300, "HEH");
    const Glyphs eleven = measure(11, 300, "HEH");
    // Rules out -1 before the rows are subtracted, as it is no real row.
    ASSERT_GE(ten.bottom, 0);
    ASSERT_GE(eleven.bottom, 0);
    // The bottoms differ by 3 - (-2) = 5 rows, with one row of tolerance for glyph rendering.
    EXPECT_NEAR(eleven.bottom - ten.bottom, 5, 1) << "size 10 sits on h - 2, size 11 on h + 3";

    // Both measurements use the same words and size, so only the width can move the text. The tops
    // are compared because a wrapped caption's bottom can belong to its second line.
    const std::string words = "HEH HEH HEH HEH";
    const Glyphs oneLine = measure(10, 300, words);
    // Forty pixels hold about two of the four words.
    const Glyphs wrapped = measure(10, unselected->Width() + 5 + 40, words);
    ASSERT_GE(oneLine.top, 0);
    ASSERT_GE(wrapped.top, 0);
    // Rows count downwards, so a raised caption has the smaller top and the difference is
    // positive.
    EXPECT_NEAR(oneLine.top - wrapped.top, 5, 1) << "a wrapped caption starts 5 pixels higher";
}
