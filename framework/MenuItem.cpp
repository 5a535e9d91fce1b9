/*
 * Gives each menu item one QAction and adds that same action to the menus built for every window,
 * so a change of text, shortcut or state shows everywhere. Setters store a field and then refresh
 * the action. A choice runs from the action's signal through trigger to Event_Action, which calls
 * the handler or, for the quit item, quits.
 */
#include "framework/MenuItem.h"

#include "framework/Application.h"
#include "framework/MenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace framework {

namespace {

// Qt's portable name for the command key is Ctrl, so "Cmd+S" or "cmd+S" becomes "Ctrl+S".
QString shortcutText(const std::string& shortcut)
{
    QString text = QString::fromStdString(shortcut);
    text.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"), Qt::CaseInsensitive);
    return text;
}

} // namespace

MenuItem::MenuItem()
    : action_(new QAction())
{
    // Capturing this is valid because the destructor deletes the action, which ends the
    // connection.
    QObject::connect(action_, &QAction::triggered, [this] { trigger(); });
}

MenuItem::~MenuItem()
{
    // The action has no parent and menus do not own actions added to them, so the item must delete
    // it.
    delete action_;
}

void MenuItem::setText(const std::string& text)
{
    text_ = text;
    refreshAction();
}

void MenuItem::setKeyboardShortcut(const std::string& shortcut)
{
    shortcut_ = shortcut;
    refreshAction();
}

void MenuItem::setAutoEnable(bool value)
{
    autoEnable_ = value;
    refreshAction();
}

void MenuItem::setVisible(bool value)
{
    visible_ = value;
    refreshAction();
}

void MenuItem::refreshAction()
{
    action_->setSeparator(isSeparator());
    if (!isSeparator())
        action_->setText(QString::fromStdString(text_));
    action_->setShortcut(QKeySequence(shortcutText(shortcut_)));
    action_->setShortcutContext(Qt::WindowShortcut);
    action_->setEnabled(autoEnable_);
    action_->setVisible(visible_);
}

void MenuItem::Append(const std::shared_ptr<MenuItem>& child)
{
    // The child must not be null, since the searches and createMenu dereference it. Menus already
    // built do not gain it.
    children_.push_back(child);
}

std::shared_ptr<MenuItem> MenuItem::Child(const std::string& name) const
{
    for (const auto& c : children_)
        if (c->Name() == name)
            return c;
    return nullptr;
}

// Searches depth first: everything below one child comes before the next child.
std::shared_ptr<MenuItem> MenuItem::findItem(const std::string& name) const
{
    for (const auto& c : children_) {
        if (c->Name() == name)
            return c;
        if (auto found = c->findItem(name))
            return found;
    }
    return nullptr;
}

bool MenuItem::trigger()
{
    if (!isAvailable() || isSeparator())
        return false;
    // The handler may drop the last outside reference to the menu.
    auto self = weak_from_this().lock();
    return Event_Action();
}

bool MenuItem::Event_Action()
{
    return handler_ ? handler_() : false;
}

QMenu* MenuItem::createMenu(QWidget* parent) const
{
    auto* menu = new QMenu(QString::fromStdString(text_), parent);
    for (const auto& c : children_) {
        // Only items without children use the shared action; an item with children becomes a new
        // submenu owned by this menu.
        if (!c->children().empty())
            menu->addMenu(c->createMenu(menu));
        else
            menu->addAction(c->action());
    }
    return menu;
}

bool QuitMenuItem::Event_Action()
{
    Application::Quit();
    return true;
}

QMenuBar* MenuBar::createMenuBarWidget(QWidget* parent) const
{
    auto* bar = new QMenuBar(parent);
    // Keeps the bar inside its window instead of handing it to the platform's global menu bar.
    bar->setNativeMenuBar(false);
    for (const auto& menu : children())
        bar->addMenu(menu->createMenu(bar));
    return bar;
}

} // namespace framework
