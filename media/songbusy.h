#pragma once
// Marks the main window busy with an export or import for one scope (see
// CQuavoro3Dlg::RefuseWhileSongBusy). GUI thread.

class SongBusyScope {
public:
    explicit SongBusyScope(int& counter) : m_nCounter(counter) { ++m_nCounter; }
    ~SongBusyScope() { --m_nCounter; }
    SongBusyScope(const SongBusyScope&) = delete;
    SongBusyScope& operator=(const SongBusyScope&) = delete;

private:
    int& m_nCounter;
};
