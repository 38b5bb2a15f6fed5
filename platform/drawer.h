// A panel that slides out from one edge of its parent window and moves with it.
#pragma once

#include <memory>
#include <string>

#include "platform/geometry.h"

namespace platform {

class Window;

enum class RectEdge { MinX, MinY, MaxX, MaxY };  // MinY: the bottom edge

// A static label for a drawer's content view.
struct LabelSpec {
    Rect frame;
    double fontSize = 13;
    bool bordered = false;
    bool editable = false;
    bool drawsBackground = false;
    bool redText = false;
    std::string text;
};

class Drawer {
public:
    virtual ~Drawer() = default;
    virtual void setParentWindow(Window *window) = 0;
    virtual void setMinContentSize(const Size &size) = 0;
    virtual void setMaxContentSize(const Size &size) = 0;
    // The size of the drawer's content view.
    virtual Size contentSize() const = 0;
    virtual void addLabel(const LabelSpec &label) = 0;
    virtual void openOnEdge(RectEdge edge) = 0;
    // Closes the drawer if it is open; nothing otherwise.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

class DrawerFactory {
public:
    virtual ~DrawerFactory() = default;
    virtual std::unique_ptr<Drawer> createDrawer(const Size &contentSize, RectEdge preferredEdge) = 0;
};

}  // namespace platform
