// The real Qt dialogs, with the responder off, driven by a timer from inside
// their modal loop.

#include "framework/DialogResponder.h"
#include "framework/MessageBox.h"
#include "framework/MessageDialog.h"
#include "framework/OpenDialogPack.h"
#include "framework/SelectFolderDialog.h"
#include "framework/private/DialogMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace framework;

namespace {

// Scope guard that switches the responder off, so that the dialogs come up as real widgets, and on
// again when the test ends, even where a failed ASSERT leaves it early. It does not remember the
// earlier state: leaving the scope activates the responder whatever it was before. Copying is
// barred because the end of a copy would switch the responder on while the first guard still
// stands.
class RealDialogs final {
public:
    RealDialogs() { DialogResponder::instance().deactivate(); }
    ~RealDialogs() { DialogResponder::instance().activate(); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;
};

// Calls step with the modal dialog in front every few milliseconds until it
// returns true, then waits for that dialog to close. Past a generous deadline
// the test fails and the dialog is closed, so that nothing hangs.
template <class Dialog>
void whenModal(std::function<bool(Dialog&)> step)
{
    // The call returns before any dialog is up, so the timer has to outlive it. Its ticks are then
    // delivered by the event loop the modal dialog runs.
    auto* timer = new QTimer(qApp);
    const QDeadlineTimer deadline(30000);
    // Held through a shared pointer because the lambda keeps its captures constant and Qt stores
    // the lambda beyond this call. The QPointer turns null when the dialog is destroyed, so a
    // later tick does not touch a dead one.
    struct Progress {
        bool acted = false;
        QPointer<Dialog> dialog;
    };
    auto progress = std::make_shared<Progress>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, step, progress] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        bool done = false;
        // Once step has acted it is not called again; later ticks just wait for the dialog to be
        // destroyed or to stop being the active modal one. A click that failed to close the dialog
        // is noticed this way.
        if (progress->acted) {
            done = progress->dialog.isNull() || dialog != progress->dialog.data();
        } else if (dialog && step(*dialog)) {
            // The dialog is still alive here even if step closed it: its modal loop can return to
            // the caller only after this handler has returned.
            progress->acted = true;
            progress->dialog = dialog;
        }
        // Rejecting the dialog ends its modal loop, so the blocked show call returns and the test
        // goes on to its own checks, with the failure already recorded.
        if (!done && deadline.hasExpired()) {
            ADD_FAILURE() << (progress->acted ? "the dialog stayed open" : "the dialog did not come up as expected");
            if (dialog)
                dialog->reject();
            done = true;
        }
        if (done) {
            timer->stop();
            // The timer is emitting the signal that runs this code, so it is deleted from the
            // event loop later and not on the spot.
            timer->deleteLater();
        }
    });
    timer->start(5);
}

// Compares the raw button text, in which a literal ampersand is doubled: "Save & Close" would have
// to be asked for as "Save && Close". Gives null when no button matches.
QAbstractButton* buttonCaptioned(const QMessageBox& box, const QString& caption)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// Finds the button by its role, so it works whatever its label was changed to. The lookup goes by
// the object name inside Qt's own widget dialog and gives null when there is no such box.
QAbstractButton* acceptButton(const QFileDialog& dialog)
{
    if (const auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return button;
    return nullptr;
}

// The names the dialog's list shows for its current folder, in its order.
QStringList listedNames(const QFileDialog& dialog)
{
    QStringList names;
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    // Without the view the list counts as empty, which callers treat as not listed yet and try
    // again on the next tick.
    if (!view || !view->model())
        return names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    return names;
}

// Selects the listed items of these names; false while they are not all listed.
bool selectListed(const QFileDialog& dialog, const QStringList& wanted)
{
    // The view is not checked for null here. With no view the names are empty, so any wanted name
    // returns false before the view is used, and an empty wanted list uses no view at all.
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    const QStringList names = listedNames(dialog);
    for (const QString& name : wanted)
        if (!names.contains(name))
            return false;
    // Selecting starts only once every name was found, so a half-filled list leaves no partial
    // selection behind. Each item is added to what is already selected.
    for (const QString& name : wanted) {
        const QModelIndex index = view->model()->index(static_cast<int>(names.indexOf(name)), 0, view->rootIndex());
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return true;
}

std::vector<std::string> toStd(const QStringList& texts)
{
    std::vector<std::string> converted;
    for (const QString& text : texts)
        converted.push_back(text.toStdString());
    return converted;
}

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

std::string closeQuestion()
{
    MessageDialog dialog;
    dialog.Icon = DialogIcon::Caution;
    dialog.Message = "It seems there are few jobs still uploading. Are you sure you want to close?";
    dialog.ActionButton.Caption = "Yes";
    dialog.AlternateActionButton.Caption = "No";
    dialog.AlternateActionButton.Visible = true;
    // ShowModal answers with the address of one of the dialog's own buttons, so the comparison has
    // to happen while the dialog still exists. Any other pointer counts as "cancel".
    const MessageDialogButton* pressed = dialog.ShowModal();
    return pressed == &dialog.ActionButton ? "action" : pressed == &dialog.AlternateActionButton ? "alternate" : "cancel";
}

std::string cancelQuestion()
{
    return MessageBox::Ask("Are you sure you want to cancel this upload?") == MessageBox::Answer::Yes ? "Yes" : "No";
}

} // namespace

TEST(MessageBoxWidget, ShowsEveryTextAsPlainTextAndCaptionsAsWritten)
{
    DialogMessageBox content;
    content.title = "Queue";
    content.message = "<b>x</b> <a href=\"http://example.invalid\">y</a>";
    content.explanation = "<i>from the service</i>";
    content.icon = DialogIcon::Caution;
    content.buttons = {{"Save & Close", QMessageBox::AcceptRole, true}, {"No", QMessageBox::NoRole, false}};
    // An index into buttons, counted from zero: 1 is "No", which the escape check below relies on.
    content.escapeButton = 1;
    const std::unique_ptr<QMessageBox> box = content.makeWidget();

    QStringList texts;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        // Labels without text, such as one that only carries the icon, have no format worth
        // checking.
        if (label->text().isEmpty())
            continue;
        texts << label->text();
        // With any other format the tags in the message and the explanation would be rendered, or
        // a link made, where the user should see the characters themselves.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    EXPECT_TRUE(texts.contains(QString::fromStdString(content.message)));
    EXPECT_TRUE(texts.contains(QString::fromStdString(content.explanation)));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Save && Close"));  // shows one "&", no shortcut
    EXPECT_EQ(box->escapeButton(), buttonCaptioned(*box, QStringLiteral("No")));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
}

TEST(MessageBoxWidget, ReturnsWhatWasDoneOnScreen)
{
    const RealDialogs real;
    struct Case {
        const char* name;
        std::function<std::string()> show;
        std::function<void(QMessageBox&)> act;
        std::string expected;
    };
    // A caption that is not found closes the box, so the case ends at once with whatever closing
    // gives and does not wait for the deadline.
    const auto click = [](const char* caption) {
        return [caption](QMessageBox& box) {
            if (QAbstractButton* button = buttonCaptioned(box, QString::fromLatin1(caption)))
                button->click();
            else
                box.close();
        };
    };
    // Sent straight to the box, so the key arrives even if the window has no keyboard focus.
    const auto pressEscape = [](QMessageBox& box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    };
    const auto closeBox = [](QMessageBox& box) { box.close(); };
    // Escape and the close box both have to count as the alternate button, "No", in the two-button
    // question, and as "No" in the plain one. Closing a window must not pass for consent.
    const Case cases[] = {
        {"action", closeQuestion, click("Yes"), "action"},
        {"alternate", closeQuestion, click("No"), "alternate"},
        {"escape", closeQuestion, pressEscape, "alternate"},
        {"close box", closeQuestion, closeBox, "alternate"},
        {"yes", cancelQuestion, click("Yes"), "Yes"},
        {"question closed", cancelQuestion, closeBox, "No"},
        {"ok", [] { MessageBox::Show("Done."); return std::string("closed"); }, click("OK"), "closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed before c.show(), which blocks inside the modal loop until the timer's step has
        // acted. The action is copied into the step because the timer keeps it.
        whenModal<QMessageBox>([act = c.act](QMessageBox& box) {
            act(box);
            return true;
        });
        EXPECT_EQ(c.show(), c.expected);
    }
}

TEST(FileDialogWidget, OpenDialogOffersTheTypeWithoutRegardToCaseAndChoosesFilesWithFolders)
{
    const RealDialogs real;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    // Three names match the type without regard to case: a.jpg, B.JPEG and c.TIF. The type leaves
    // out d.png and e.tiff.txt, whose last extension is .txt; .hidden.jpg matches but is a hidden
    // file.
    for (const char* name : {"a.jpg", "B.JPEG", "c.TIF", "d.png", "e.tiff.txt", ".hidden.jpg"})
        touch(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("sub")));

    const QStringList selections[] = {{"a.jpg", "sub"}, {"sub"}};
    for (const QStringList& selection : selections) {
        SCOPED_TRACE(selection.join(QLatin1Char(',')).toStdString());
        std::vector<std::string> listed;
        std::vector<std::string> chosen;
        std::string shownType;
        // The step runs on many ticks while the list fills; the titles and labels are checked on
        // the first one only.
        bool seen = false;
        whenModal<QFileDialog>([&](QFileDialog& dialog) {
            if (!seen) {
                seen = true;
                EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select image(s)"));
                EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), QStringLiteral("Please select the image file(s)"));
                EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("Select"));
                EXPECT_EQ(dialog.labelText(QFileDialog::Reject), QStringLiteral("Cancel"));
                if (const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                    shownType = types->currentText().toStdString();
            }
            // The new folder is read in after this call, so the list is looked at on a later tick.
            if (dialog.directory() != dir) {
                dialog.setDirectory(dir);
                return false;
            }
            QStringList names = listedNames(dialog);
            names.sort(Qt::CaseInsensitive);
            // Noted on every try, so that if the list never becomes right the check after the
            // dialog shows what it held last.
            listed = toStd(names);
            // The names are compared in a sorted copy because the dialog's own order is not what
            // is tested. Nothing is selected before the list is exactly the expected one.
            if (names != QStringList{"a.jpg", "B.JPEG", "c.TIF", "sub"} || !selectListed(dialog, selection))
                return false;
            // Built in the order of the selection, a.jpg before sub, and later compared with
            // files() in that same order.
            for (const QString& name : selection)
                chosen.push_back(dir.filePath(name).toStdString());
            QAbstractButton* accept = acceptButton(dialog);
            EXPECT_TRUE(accept && accept->isEnabled());
            if (accept)
                accept->click();
            return true;
        });

        OpenDialogPack open;
        open.AddType({"JPEG,TIFF", "JPEG,TIFF", "*.JPG;*.JPEG;*.tiff;*.tif"});
        open.ShowHiddenFiles = false;
        open.MultipleSelection = true;
        open.WindowTitle = "Select image(s)";
        open.PromptText = "Please select the image file(s)";
        open.ActionButtonLabel = "Select";
        open.CancelButtonLabel = "Cancel";
        open.AllowFolderSelection = true;
        open.ShowDialog();

        EXPECT_EQ(listed, (std::vector<std::string>{"a.jpg", "B.JPEG", "c.TIF", "sub"}));
        EXPECT_EQ(shownType, "JPEG,TIFF");
        EXPECT_EQ(open.files(), chosen);
        EXPECT_EQ(open.FileCount(), static_cast<int>(selection.size()));
    }
}

TEST(FileDialogWidget, FolderChooserStartsInItsFolderAndGivesTheChosenOne)
{
    const RealDialogs real;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Wedding")));

    struct Case {
        const char* name;
        QStringList select;
        bool cancel;
        std::optional<std::string> expected;
    };
    // With nothing selected, accepting gives the folder the dialog shows; with a folder selected,
    // that folder; cancelling gives no value at all, which differs from an empty path.
    const Case cases[] = {
        {"the folder it shows", {}, false, folder.path().toStdString()},
        {"a folder in it", {"Wedding"}, false, dir.filePath(QStringLiteral("Wedding")).toStdString()},
        {"cancelled", {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        whenModal<QFileDialog>([&c, &dir](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Folder"));
            EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), QStringLiteral("Select Image Folder"));
            // An empty selection is satisfied at once, so the first and the last case wait only
            // for the dialog to stand in its folder.
            if (dialog.directory() != dir || !selectListed(dialog, c.select))
                return false;
            if (c.cancel) {
                dialog.reject();
            } else if (QAbstractButton* accept = acceptButton(dialog)) {
                // If there were no accept button, nothing would be pressed, and whenModal would
                // report that the dialog stayed open and reject it.
                accept->click();
            }
            return true;
        });
        SelectFolderDialog chooser;
        chooser.PromptText = "Select Image Folder";
        chooser.Title = "Select Folder";
        chooser.InitialDirectory = folder.path().toStdString();
        EXPECT_EQ(chooser.ShowModal(), c.expected);
    }
}
