#include "PromptDrawing.h"

#include "MySocket.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

namespace vigil {

void drawAnswersPromptly(QQuickWindow& window, MySocket& link) {
    QObject::connect(&link, &MySocket::handedOnAtOnce, &window, [&window] {
        // Posted, not sent: the frame is drawn once the socket's handler has returned. A window
        // with nothing changed renders without swapping; the tick still due finds no change.
        QCoreApplication::postEvent(&window, new QEvent(QEvent::UpdateRequest));
    });
}

} // namespace vigil
