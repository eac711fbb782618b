// The editor's table of line times: exactly 1000 slots, all zero at start,
// kept for the life of the program (a cancelled edit leaves its times for
// the next one). Reads past the table give zero and writes past it are
// dropped, so a longer text never touches memory beyond it.
#pragma once

#include <QtGlobal>

#include <array>

class LineTimes
{
public:
    static constexpr int kSlots = 1000;

    qint64 at(int line) const { return contains(line) ? m_times[std::size_t(line)] : 0; }
    void set(int line, qint64 time)
    {
        if (contains(line))
            m_times[std::size_t(line)] = time;
    }
    static bool contains(int line) { return line >= 0 && line < kSlots; }

private:
    std::array<qint64, kSlots> m_times{};
};
