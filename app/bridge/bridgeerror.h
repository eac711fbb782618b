// The one error type of index operations: the index library's own errors
// (code, message, details) and the client's (loading, missing entry points,
// malformed replies) alike.
#pragma once

#include <QString>
#include <QVariant>

#include <exception>
#include <string>

class BridgeError : public std::exception
{
public:
    // Codes of errors the client raises itself; the library's codes are its own.
    static inline const QString loadFailed = QStringLiteral("LOAD_FAILED");
    static inline const QString missingEntryPoint = QStringLiteral("MISSING_ENTRY_POINT");
    static inline const QString malformedReply = QStringLiteral("MALFORMED_REPLY");
    static inline const QString clientExists = QStringLiteral("CLIENT_EXISTS");

    BridgeError(QString code, QString message, QVariant details = {})
        : m_code(std::move(code))
        , m_message(std::move(message))
        , m_details(std::move(details))
        , m_what((m_code + QStringLiteral(": ") + m_message).toStdString())
    {
    }

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariant &details() const { return m_details; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
    std::string m_what;
};
