// The drawer: Qt has no such widget, so it is a small frameless tool window
// that sits against one edge of its parent window (centred along it) and
// follows the window as it moves or changes size.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/drawer.h"

namespace platform::qt {

class QtDrawer : public QObject, public Drawer {
public:
    QtDrawer(const Size &contentSize, RectEdge preferredEdge);
    ~QtDrawer() override;

    void setParentWindow(Window *window) override;
    void setMinContentSize(const Size &size) override;
    void setMaxContentSize(const Size &size) override;
    Size contentSize() const override;
    void addLabel(const LabelSpec &label) override;
    void openOnEdge(RectEdge edge) override;
    void close() override;
    bool isOpen() const override { return open_; }

    QWidget *panel() const { return panel_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> panel_;
    QPointer<QWidget> parent_;
    RectEdge edge_;
    bool open_ = false;
};

class QtDrawerFactory : public DrawerFactory {
public:
    std::unique_ptr<Drawer> createDrawer(const Size &contentSize, RectEdge preferredEdge) override;
};

}  // namespace platform::qt
