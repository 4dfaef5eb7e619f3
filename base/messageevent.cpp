#include "base/messageevent.h"

#include <cstring>

MessageEvent::MessageEvent(QEvent::Type type, const char* data, int size) : QEvent(type) {
    if (data && size >= 1) {
        m_pData = new char[size];
        std::memcpy(m_pData, data, size);
        m_nSize = size;
    }
}

MessageEvent::~MessageEvent() {
    delete[] m_pData;
}
