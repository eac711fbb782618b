// Test helper: stands in for an asynchronous query whose answers the test
// gives by hand, in any order, or fails. Each ask is kept with its argument.
#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>

#include <memory>
#include <stdexcept>

namespace testsupport {

template<typename T>
class HeldAnswers
{
public:
    HeldAnswers() = default;
    HeldAnswers(const HeldAnswers &) = delete;
    HeldAnswers &operator=(const HeldAnswers &) = delete;
    // Asks still waiting fail, so no waiter is left hanging.
    ~HeldAnswers()
    {
        for (qsizetype i = 0; i < m_asked.size(); ++i) {
            if (!m_asked.at(i).promise->future().isFinished())
                fail(i);
        }
    }

    QCoro::Task<T> ask(QString argument)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        m_asked.append({std::move(argument), promise});
        return wait(promise->future());
    }

    qsizetype count() const { return m_asked.size(); }
    QString argument(qsizetype i) const { return m_asked.at(i).argument; }

    void answer(qsizetype i, T value)
    {
        QPromise<T> &promise = *m_asked.at(i).promise;
        promise.addResult(std::move(value));
        promise.finish();
    }
    void fail(qsizetype i)
    {
        QPromise<T> &promise = *m_asked.at(i).promise;
        promise.setException(std::make_exception_ptr(QUnhandledException()));
        promise.finish();
    }

private:
    static QCoro::Task<T> wait(QFuture<T> future) { co_return co_await future; }

    struct Asked {
        QString argument;
        std::shared_ptr<QPromise<T>> promise;
    };
    QList<Asked> m_asked;
};

}
