#include "engine/looppasses.h"

#include <algorithm>

void PassPlan::Reset(std::vector<PassLoop> loops, StretchFactors song) {
    m_song = song;
    loops.erase(std::remove_if(loops.begin(), loops.end(),
                               [](const PassLoop& l) {
                                   return l.startFrame < 0 || l.endFrame <= l.startFrame;
                               }),
                loops.end());
    std::sort(loops.begin(), loops.end(),
              [](const PassLoop& a, const PassLoop& b) { return a.endFrame < b.endFrame; });
    m_loops = std::move(loops);
}

const PassLoop* PassPlan::NextJump(int64_t frame) const {
    // A loop whose passes are done is played through; the ones after it still count.
    for (const PassLoop& l : m_loops)
        if (l.endFrame > frame && l.passesLeft != 0)
            return &l;
    return nullptr;
}

void PassPlan::Take(const PassLoop* loop) {
    for (PassLoop& l : m_loops)
        if (&l == loop && l.passesLeft > 0)
            --l.passesLeft;
}

StretchFactors PassPlan::FactorsAt(int64_t frame) const {
    for (const PassLoop& l : m_loops)
        if (l.ownFactors && frame >= l.startFrame && frame < l.endFrame)
            return l.factors;
    return m_song;
}

int64_t PassPlan::NextFactorsEdge(int64_t frame) const {
    int64_t edge = INT64_MAX;
    for (const PassLoop& l : m_loops) {
        if (!l.ownFactors)
            continue;
        if (l.startFrame >= frame)
            edge = std::min(edge, l.startFrame);
        else if (l.endFrame >= frame)
            edge = std::min(edge, l.endFrame);
    }
    return edge;
}

void PassMarks::Push(const PassMark& mark) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending.push_back(mark);
}

void PassMarks::Clear(int64_t start, StretchFactors factors) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending.clear();
    m_ended.clear();
    m_heard = PassMark();
    m_heard.srcFrame = start;
    m_heard.factors = factors;
}

void PassMarks::Advance(int64_t out) {
    std::lock_guard<std::mutex> lock(m_lock);
    while (!m_pending.empty() && m_pending.front().outFrame <= out) {
        m_heard = m_pending.front();
        m_pending.pop_front();
        if (m_heard.passEnded)
            m_ended.push_back(m_heard);
    }
}

double PassMarks::SourceFrameAt(int64_t out) {
    Advance(out);
    const double time = m_heard.factors.time;
    if (m_heard.pauseFrames > 0 || time <= 0.0)
        return static_cast<double>(m_heard.srcFrame);
    return static_cast<double>(m_heard.srcFrame) +
           static_cast<double>(out - m_heard.outFrame) / time;
}

StretchFactors PassMarks::FactorsAt(int64_t out) {
    Advance(out);
    return m_heard.factors;
}

int64_t PassMarks::PauseLeft(int64_t out) {
    Advance(out);
    if (m_heard.pauseFrames <= 0)
        return 0;
    return std::max<int64_t>(0, m_heard.outFrame + m_heard.pauseFrames - out);
}

bool PassMarks::TakeEndedPass(int64_t out, PassMark* mark) {
    Advance(out);
    if (m_ended.empty())
        return false;
    *mark = m_ended.front();
    m_ended.pop_front();
    return true;
}
