// Hands the answer of a query to an object that may go away before it
// arrives: `done(target, answer)` runs on the UI thread only while the target
// lives, with no answer (nullopt) when the query failed.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

template <typename Target, typename T, typename Done>
QCoro::Task<> whenAnswered(QPointer<Target> target, QCoro::Task<T> query, Done done)
{
    std::optional<T> answer;
    try {
        answer = co_await std::move(query);
    } catch (...) {
        // No answer: the caller decides what a failure shows.
    }
    if (target)
        done(target.data(), std::move(answer));
}
