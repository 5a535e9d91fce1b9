/*
 * Checks that framework dialogs can run without a user: each one takes a queued answer, returns
 * what a real choice would give, and leaves a record of what it showed. Small helpers open one
 * dialog each and turn its outcome into text, and matching constants hold the record expected from
 * it. The table test pairs the two, while later tests cover the order of answers, dialogs nobody
 * expected and answers left over. An answer must be queued before its dialog opens, because the
 * dialog looks for it at once. The last two tests need no queue: they check the choice of escape
 * and default buttons and the matching of file name patterns.
 */
#include "support/DialogExpectations.h"

#include "framework/DialogResponder.h"
#include "framework/MessageBox.h"
#include "framework/MessageDialog.h"
#include "framework/OpenDialogPack.h"
#include "framework/SelectFolderDialog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace framework;
using testsupport::DialogExpectations;

namespace {

// Flattens a record into one line, so that a failed comparison prints both dialogs in full. Two
// records count as equal when their lines match, so a field left out here would go unchecked.
std::string render(const DialogRecord& dialog)
{
    std::string text = std::string(dialogKindName(dialog.kind)) + " | title=" + dialog.title +
                       " | message=" + dialog.message + " | explanation=" + dialog.explanation +
                       " | icon=" + std::to_string(static_cast<int>(dialog.icon)) + " | buttons=";
    for (const std::string& button : dialog.buttons)
        text += "[" + button + "]";
    text += " | default=" + dialog.defaultButton + " | start=" + dialog.initialDirectory + " | types=";
    for (const OpenDialogFileTypePack& type : dialog.fileTypes)
        text += "[" + type.Name + "/" + type.Type + "/" + type.Extension + "]";
    // The flags are bools, which to_string writes as 0 or 1.
    text += " | multiple=" + std::to_string(dialog.multipleSelection) +
            " folders=" + std::to_string(dialog.allowFolderSelection) +
            " hidden=" + std::to_string(dialog.showHiddenFiles);
    return text;
}

// Whatever is not Yes reads as "No", which is also how a question closed without a choice comes
// out.
std::string answerName(MessageBox::Answer answer)
{
    return answer == MessageBox::Answer::Yes ? "Yes" : "No";
}

// The close question of the uploads window, with rich text in it to show that
// texts pass through untouched.
std::string closeQuestion()
{
    // The Cancel button is left hidden, so closing this dialog has to fall back on the alternate
    // button.
    MessageDialog dialog;
    dialog.Icon = DialogIcon::Caution;
    dialog.Message = "<b>Still uploading</b> & close?";
    dialog.Explanation = "<i>jobs</i>";
    dialog.ActionButton.Caption = "Yes";
    dialog.AlternateActionButton.Caption = "No";
    dialog.AlternateActionButton.Visible = true;
    // The result points at one of the dialog's own buttons, so it is compared by address and
    // turned into text while the dialog still exists.
    const MessageDialogButton* pressed = dialog.ShowModal();
    if (pressed == &dialog.ActionButton)
        return "action";
    if (pressed == &dialog.AlternateActionButton)
        return "alternate";
    // The question mark stands for a null pointer or one to some other button, so a wrong result
    // fails the comparison instead of passing as a cancel.
    return pressed == &dialog.CancelButton ? "cancel" : "?";
}

// No title is set because closeQuestion gives none, and only the two visible buttons are listed,
// the default being the action button.
const DialogRecord closeQuestionShown = [] {
             DialogRecord r;
             r.kind = DialogKind::MessageDialog;
    r.message = "<b>Still uploading</b> & close?";
    r.explanation = "<i>jobs</i>";
    r.icon = DialogIcon::Caution;
    r.buttons = {"Yes", "No"};
    r.defaultButton = "Yes";
    return r;
}();

std::string chooseFolder()
{
    SelectFolderDialog dialog;
    dialog.PromptText = "Select Image Folder";
    dialog.Title = "Select Folder";
    dialog.InitialDirectory = "/home/someone/Desktop";
    // A cancelled chooser returns an empty optional, which becomes "(none)" and so cannot be
    // mistaken for a chosen path.
    return dialog.ShowModal().value_or("(none)");
}

const DialogRecord chooseFolderShown = [] {
             DialogRecord r;
             r.kind = DialogKind::SelectFolder;
    r.title = "Select Folder";
    // The prompt text is recorded as the message, apart from the title.
    r.message = "Select Image Folder";
    r.initialDirectory = "/home/someone/Desktop";
    return r;
}();

// Must stay above openImagesShown, which copies it during static initialization; objects in one
// source file are initialized in the order of their definitions.
const OpenDialogFileTypePack images{"JPEG,TIFF", "JPEG,TIFF", "*.JPG;*.JPEG;*.tiff;*.tif"};

// Returns the count followed by each path in brackets. Two files give "2 [/p/a.jpg] [/p/sub] []",
// the last pair being the read past the end, and a cancelled dialog gives "0 []".
std::string openImages()
{
    OpenDialogPack dialog;
    dialog.AddType(images);
    dialog.MultipleSelection = true;
    dialog.WindowTitle = "Select image(s)";
    dialog.PromptText = "Please select the image file(s)";
    dialog.ActionButtonLabel = "Select";
    dialog.CancelButtonLabel = "Cancel";
    dialog.AllowFolderSelection = true;
    dialog.ShowDialog();
    std::string chosen = std::to_string(dialog.FileCount());
    for (int i = 0; i <= dialog.FileCount(); ++i)  // one past the end reads as empty
        chosen += " [" + dialog.Files(i) + "]";
    return chosen;
}

const DialogRecord openImagesShown = [] {
             DialogRecord r;
             r.kind = DialogKind::OpenFiles;
    r.title = "Select image(s)";
    r.message = "Please select the image file(s)";
    // The labels set on the dialog appear here in the order action, cancel, and the action label
    // is the default.
    r.buttons = {"Select", "Cancel"};
    r.defaultButton = "Select";
    r.fileTypes = {images};
    r.multipleSelection = true;
    r.allowFolderSelection = true;
    return r;
}();

const DialogRecord cancelQuestionShown = [] {
             DialogRecord r;
             r.kind = DialogKind::Question;
    r.message = "Are you sure you want to cancel this upload?";
    // askCancel passes only the text, so this icon is the one Ask uses by default.
    r.icon = DialogIcon::Question;
    r.buttons = {"Yes", "No"};
    r.defaultButton = "Yes";
    return r;
}();

// Shares its text with the "ok" case, where the angle brackets must arrive unescaped. The icon
// stays at the record's own default.
const DialogRecord okMessageShown = [] {
    DialogRecord r;
    r.kind = DialogKind::Message;
    r.message = "Please enter <the> Account No.";
    r.buttons = {"OK"};
    r.defaultButton = "OK";
    return r;
}();

// Expects the icon and title given as second and third arguments of Ask to replace the defaults
// seen in cancelQuestionShown.
const DialogRecord titledQuestionShown = [] {
    DialogRecord r;
    r.kind = DialogKind::Question;
    r.title = "Queue";
    r.message = "Delete?";
    r.icon = DialogIcon::Stop;
    r.buttons = {"Yes", "No"};
    r.defaultButton = "Yes";
    return r;
}();

std::string askCancel()
{
    return answerName(MessageBox::Ask("Are you sure you want to cancel this upload?"));
}

struct AnsweredCase {
    const char* name;
    DialogAnswer answer;
    // Opens the dialog and returns its outcome as text, which lets dialogs with different result
    // types share one table.
    std::function<std::string()> show;
    std::string expectedResult;
    DialogRecord expectedShown;
};

} // namespace

TEST(DialogResponder, GivesEachDialogItsQueuedAnswerAndRecordsWhatItShowed)
{
    // Closing without a choice differs by dialog: a question gives "No", the message dialog its
    // alternate button, the folder chooser no value, and the open dialog a count of 0.
    const std::vector<AnsweredCase> cases = {
        {"ok", DialogAnswer::ok(),
         [] { MessageBox::Show("Please enter <the> Account No."); return std::string("shown"); }, "shown",
         okMessageShown},
        {"yes", DialogAnswer::yes(), askCancel, "Yes", cancelQuestionShown},
        {"no", DialogAnswer::no(), askCancel, "No", cancelQuestionShown},
        {"question closed", DialogAnswer::cancel(DialogKind::Question), askCancel, "No", cancelQuestionShown},
        {"titled question", DialogAnswer::yes(),
         [] { return answerName(MessageBox::Ask("Delete?", DialogIcon::Stop, "Queue")); }, "Yes",
         titledQuestionShown},
        {"action", DialogAnswer::press(MessageDialogButtonRole::Action), closeQuestion, "action",
         closeQuestionShown},
        {"alternate", DialogAnswer::press(MessageDialogButtonRole::Alternate), closeQuestion, "alternate",
         closeQuestionShown},
        {"dialog closed", DialogAnswer::cancel(DialogKind::MessageDialog), closeQuestion, "alternate",
         closeQuestionShown},
        {"folder", DialogAnswer::folder("/home/someone/Pictures/Wedding"), chooseFolder,
         "/home/someone/Pictures/Wedding", chooseFolderShown},
        {"folder cancelled", DialogAnswer::cancel(DialogKind::SelectFolder), chooseFolder, "(none)",
         chooseFolderShown},
        {"files", DialogAnswer::files({"/p/a.jpg", "/p/sub"}), openImages, "2 [/p/a.jpg] [/p/sub] []",
         openImagesShown},
        {"files cancelled", DialogAnswer::cancel(DialogKind::OpenFiles), openImages, "0 []", openImagesShown},
    };
    for (const AnsweredCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's record, without which the size check below would see two
        // dialogs in the second case.
        DialogExpectations::clearShown();
        DialogExpectations::answer(c.answer);
        EXPECT_EQ(c.show(), c.expectedResult);
        // Has to stop the test on failure, since calling front on an empty list is undefined.
        ASSERT_EQ(DialogExpectations::shown().size(), 1u);
        EXPECT_EQ(render(DialogExpectations::shown().front()), render(c.expectedShown));
    }
}

TEST(DialogResponder, AnswersInTheOrderQueuedAndKeepsTheShownDialogsInOrder)
{
    // The kinds alternate as question, message, question, matching the three calls below.
    // Different answers to the same question show that the first one queued is used first.
    DialogExpectations::answer({DialogAnswer::yes(), DialogAnswer::ok(), DialogAnswer::no()});
    EXPECT_EQ(askCancel(), "Yes");
    MessageBox::Show("Done.");
    EXPECT_EQ(askCancel(), "No");
    EXPECT_EQ(DialogExpectations::shownMessages(),
              (std::vector<std::string>{"Are you sure you want to cancel this upload?", "Done.",
                                        "Are you sure you want to cancel this upload?"}));
    DialogExpectations::clearShown();
    EXPECT_TRUE(DialogExpectations::shown().empty());
}

TEST(DialogResponder, AnUnexpectedDialogGoesToTheHandlerAndIsAnsweredAsCancelled)
{
    DialogResponder& responder = DialogResponder::instance();
    std::vector<std::string> heard;
    // Replaces the handling of unexpected dialogs, so the dialogs below add a line to heard
    // instead of failing the test.
    responder.setUnexpectedHandler([&heard](const DialogRecord& dialog, const std::string& reason) {
        heard.push_back(std::string(dialogKindName(dialog.kind)) + ": " + reason);
    });

    // Nothing queued: every kind is answered without blocking.
    MessageBox::Show("Nobody expects this.");
    EXPECT_EQ(askCancel(), "No");
    EXPECT_EQ(closeQuestion(), "alternate");
    EXPECT_EQ(chooseFolder(), "(none)");
    EXPECT_EQ(openImages(), "0 []");

    // An answer of another kind is not used up by the wrong dialog.
    DialogExpectations::answer(DialogAnswer::yes());
    // The queued yes fits only a question, so this message is reported and answered without it.
    // The question that follows still finds it and adds nothing to heard.
    MessageBox::Show("Not a question.");
    EXPECT_EQ(askCancel(), "Yes");

    // Pressing a button the dialog does not show.
    DialogExpectations::answer(DialogAnswer::press(MessageDialogButtonRole::Cancel));
    // The Cancel button is hidden in this dialog, so the press is refused and the result is the
    // same as for closing it.
    EXPECT_EQ(closeQuestion(), "alternate");

    // Five lines come from the empty queue, one from the answer of the wrong kind and one from the
    // hidden button.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "message box: no answer queued",
                         "question: no answer queued",
                         "message dialog: no answer queued",
                         "folder chooser: no answer queued",
                         "open dialog: no answer queued",
                         "message box: the next queued answer is for a question",
                         "message dialog: the queued answer presses a hidden button",
                     }));
    // One more than the reports above, because the question answered with yes is recorded too. The
    // test never clears the record, so the count relies on starting empty.
    EXPECT_EQ(DialogExpectations::shown().size(), 8u);
}

TEST(DialogExpectations, FailTheTestForAnUnexpectedDialogAndForAnAnswerNeverAskedFor)
{
    // The macro catches the failure raised inside it and passes only if there is exactly one,
    // containing the given text. The text covers the dialog's kind, message, buttons and reason.
    EXPECT_NONFATAL_FAILURE(MessageBox::Show("Surprise"), "Unexpected message box: \"Surprise\" [OK] (no answer queued)");
    EXPECT_NONFATAL_FAILURE(
        {
            DialogExpectations::answer(DialogAnswer::ok());
            DialogExpectations::answer(DialogAnswer::yes());
            DialogExpectations::expectAllAnswersUsed();
        },
        "2 queued dialog answer(s) were never asked for");
    // Reporting the leftovers also empties the queue, so the two answers cannot reach a later
    // dialog.
    EXPECT_EQ(DialogResponder::instance().queuedAnswers(), 0u);
}

TEST(MessageDialog, EscapeAndDefaultButtonsFollowWhatIsVisible)
{
    // Each step builds on the state left by the one before, so the order of these lines matters.
    MessageDialog dialog;
    EXPECT_EQ(&dialog.escapeButton(), &dialog.ActionButton);  // a lone OK closes as OK
    EXPECT_EQ(dialog.defaultButton(), &dialog.ActionButton);
    dialog.AlternateActionButton.Visible = true;
    // Once a second button is visible, escape no longer means the action button, even with no
    // Cancel button on show.
    EXPECT_EQ(&dialog.escapeButton(), &dialog.AlternateActionButton);
    dialog.CancelButton.Visible = true;
    EXPECT_EQ(&dialog.escapeButton(), &dialog.CancelButton);
    // Moving the Cancel flag moves escape with it: the Cancel button is still visible here, yet
    // the alternate button now wins.
    dialog.CancelButton.Cancel = false;
    dialog.AlternateActionButton.Cancel = true;
    EXPECT_EQ(&dialog.escapeButton(), &dialog.AlternateActionButton);
    dialog.ActionButton.Default = false;
    // There is no fallback as there is for escape, so callers must be ready for a null pointer.
    EXPECT_EQ(dialog.defaultButton(), nullptr);
}

TEST(FileTypePattern, MatchesWithoutRegardToLetterCase)
{
    const char* const imageTypes = "*.JPG;*.JPEG;*.tiff;*.tif";
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    };
    // A pattern has to cover the whole name: "*a*b" fits "xaxxb" but not "xaxxbx", where the last
    // x is left over. A star may stand for nothing, so ".JPG" fits "*.JPG", while "jpg" lacks the
    // dot. A question mark takes exactly one character, and an empty pattern, as between the
    // semicolons of "*.png;;", matches none of the names tried.
    const Case cases[] = {
        {"a.jpg", imageTypes, true},
        {"B.JpEg", imageTypes, true},
        {"c.TIF", imageTypes, true},
        {"d.Tiff", imageTypes, true},
        {"e.png", imageTypes, false},
        {"jpg", imageTypes, false},
        {"a.jpg.txt", imageTypes, false},
        {".JPG", imageTypes, true},
        {"a.GIF", " *.png ; *.gif ", true},  // blanks around a pattern do not count
        {"a.gif", "*.png;;", false},
        {"a.jpg", "", false},
        {"", "*", true},
        {"a.jpg", "?.JPG", true},
        {"ab.jpg", "?.JPG", false},
        {"\xC3\x89T\xC3\x89.JPG", "\xC3\xA9t\xC3\xA9.jpg", true},  // case beyond ASCII
        {"xaxxb", "*a*b", true},
        {"xaxxbx", "*a*b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesFileTypePattern(c.name, c.patterns), c.matches) << c.name << " ~ " << c.patterns;
}
