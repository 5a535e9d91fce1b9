#include "framework/private/DialogMessageBox.h"

#include "framework/private/DialogText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace framework {

namespace {

// The pressed button is found by this mark: QMessageBox lists its buttons by role, not in the order added.
const char* const buttonIndexProperty = "dialogButtonIndex";

QMessageBox::Icon qtIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::None: return QMessageBox::NoIcon;
    case DialogIcon::Note: return QMessageBox::Information;
    case DialogIcon::Caution: return QMessageBox::Warning;
    case DialogIcon::Stop: return QMessageBox::Critical;
    case DialogIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> DialogMessageBox::makeWidget() const
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QString::fromStdString(title));
    box->setIcon(qtIcon(icon));
    // Messages may carry text from the service: never let Qt guess rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(message));
    box->setInformativeText(QString::fromStdString(explanation));
    // The informative label does not follow setTextFormat.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button = box->addButton(buttonCaption(buttons[i].caption), buttons[i].role);
        button->setProperty(buttonIndexProperty, QVariant::fromValue(static_cast<qulonglong>(i)));
        if (buttons[i].isDefault)
            box->setDefaultButton(button);
        if (i == escapeButton)
            box->setEscapeButton(button);
    }
    return box;
}

std::size_t DialogMessageBox::run() const
{
    const std::unique_ptr<QMessageBox> box = makeWidget();
    box->exec();
    const QAbstractButton* pressed = box->clickedButton();
    if (!pressed)
        return escapeButton;
    bool ok = false;
    const qulonglong index = pressed->property(buttonIndexProperty).toULongLong(&ok);
    return ok && index < buttons.size() ? static_cast<std::size_t>(index) : escapeButton;
}

} // namespace framework
