#pragma once

// Drives a modal window from a test: `act` runs once a modal window of type T is the active
// modal widget, for instance to fill a dialog and press its button while the code under test
// waits in exec().
//
//   testsupport::whenModal<TfmRptColumnEdit>([](TfmRptColumnEdit *d) { d->SaveBtn->click(); });
//   editor.AddColumnBtn->click();
//
// The check repeats every few milliseconds (a zero timer could fire while the code under test
// lets events run before its dialog is up) and stops for good after the first call.

#include <functional>

#include <QApplication>
#include <QTimer>

namespace testsupport {

template <typename T>
void whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

} // namespace testsupport
