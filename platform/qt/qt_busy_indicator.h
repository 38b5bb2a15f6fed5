// Long work off the main thread while the window stays painted: a nested
// event loop that leaves user input queued, and after half a second a small
// window-modal "Reading files…" dialog with a busy bar.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/services.h"

namespace platform::qt {

class QtBusyIndicator : public BusyIndicator {
public:
    explicit QtBusyIndicator(QString label) : label_(std::move(label)) {}
    void setParentWindow(QWidget *window) { parent_ = window; }
    void runWhileBusy(const std::function<void()> &work) override;

private:
    QString label_;
    QPointer<QWidget> parent_;
};

}  // namespace platform::qt
