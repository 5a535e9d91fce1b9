#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace framework {

// A menu or a menu item. Every window's menu bar shows the same items, so
// switching an item's AutoEnable through any window affects all of them.
// An item is available exactly while AutoEnable is on (the program never sets
// Enabled itself). "-" as the text makes a separator; "Cmd+" in a keyboard
// shortcut means the platform's command key (Ctrl here).
class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;
    virtual ~MenuItem();

    const std::string& Name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& Text() const { return text_; }
    void setText(const std::string& text);
    const std::string& KeyboardShortcut() const { return shortcut_; }
    void setKeyboardShortcut(const std::string& shortcut);
    bool AutoEnable() const { return autoEnable_; }
    void setAutoEnable(bool value);
    bool Visible() const { return visible_; }
    void setVisible(bool value);
    // Whether the item can be chosen now.
    bool isAvailable() const { return autoEnable_; }
    bool isSeparator() const { return text_ == "-"; }

    void Append(const std::shared_ptr<MenuItem>& child);
    // The direct child of that name, or null.
    std::shared_ptr<MenuItem> Child(const std::string& name) const;
    // The item of that name anywhere below this one, or null.
    std::shared_ptr<MenuItem> findItem(const std::string& name) const;
    const std::vector<std::shared_ptr<MenuItem>>& children() const { return children_; }

    // The handler attached by the program; returns True when it handled the choice.
    void AddHandler(std::function<bool()> handler) { handler_ = std::move(handler); }
    // Chooses the item as the user would; does nothing while it is unavailable.
    bool trigger();

    // The layer's own: the shared action behind the item, and a menu of its
    // children for one window's menu bar.
    QAction* action() const { return action_; }
    QMenu* createMenu(QWidget* parent) const;

protected:
    virtual bool Event_Action();

private:
    void refreshAction();

    std::string name_;
    std::string text_;
    std::string shortcut_;
    bool autoEnable_ = true;
    bool visible_ = true;
    std::vector<std::shared_ptr<MenuItem>> children_;
    std::function<bool()> handler_;
    QAction* action_ = nullptr;
};

// The framework's quit item: choosing it quits the application.
class QuitMenuItem final : public MenuItem {
protected:
    bool Event_Action() override;
};

} // namespace framework
