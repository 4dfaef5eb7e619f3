#pragma once
// Custom event carrying a private copy of a few bytes to the main window.
// May be created and posted on any thread; read on the GUI thread after delivery.

#include <QEvent>

enum QuavoroEventType {
    PositionTickEventType = 1200,
    PlayStateEventType = 1202,
    PercentageEventType = 1203,
    ExportProgressEventType = 1300,
    ExportCompleteEventType = 1301,
    ChartLButtonDownEventType = 3000,
    ChartLButtonUpEventType = 3001,
    ChartRButtonDownEventType = 3002,
    ChartRButtonUpEventType = 3003,
    ChartMouseMoveEventType = 3004,
};

class MessageEvent : public QEvent {
public:
    // The payload is copied only when data is non-null and size >= 1.
    MessageEvent(QEvent::Type type, const char* data, int size);
    ~MessageEvent() override;

    int m_nSize = 0;         // payload bytes, 0 when none
    char* m_pData = nullptr; // owned copy, null exactly when m_nSize is 0

    MessageEvent(const MessageEvent&) = delete;
    MessageEvent& operator=(const MessageEvent&) = delete;
};
