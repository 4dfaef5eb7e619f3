#pragma once
// Marks the main window busy while an operation that runs the event loop half way
// through replacing the song is under way (opening a song or project, reopening the
// working copy after an edit or undo). The status reports and the peak scan process
// pending events, so a click, a shortcut, a pedal press or a drop could otherwise
// start another command on a song that is half closed. Commands that touch the song
// or its files (open, Play, edit, undo, export) ask IsBusy() first and do nothing
// while it is true.
//
// A Scope marks the guard busy for its lifetime, so it is released on every way out;
// scopes nest. GUI thread only. Not copyable.

class CCommandGuard {
public:
    CCommandGuard() = default;
    CCommandGuard(const CCommandGuard&) = delete;
    CCommandGuard& operator=(const CCommandGuard&) = delete;

    bool IsBusy() const { return m_nDepth > 0; }

    class Scope {
    public:
        explicit Scope(CCommandGuard& guard) : m_guard(guard) { ++m_guard.m_nDepth; }
        ~Scope() { --m_guard.m_nDepth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CCommandGuard& m_guard;
    };

private:
    int m_nDepth = 0;
};
