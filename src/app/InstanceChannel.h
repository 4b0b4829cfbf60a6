#pragma once
// One program per user: the first instance listens on a private local socket; a
// later start with a file hands the file's absolute path to it and exits.
#include <QObject>
#include <QString>

class QLocalServer;

class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit CInstanceChannel(QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // The per-user socket name (in $XDG_RUNTIME_DIR when there is one).
    static QString DefaultName();

    // Starts listening; a socket left behind by a program that ended without
    // closing it is replaced. False when another live instance owns the name.
    bool Listen(const QString& name);
    bool IsListening() const;

    // Hands path to the instance listening on name and waits for its answer.
    // False when none answers within timeoutMs. Blocking; call it before any
    // window exists.
    static bool SendToRunning(const QString& name, const QString& path, int timeoutMs = 3000);

signals:
    // A valid request: an absolute path, already checked for size and form.
    void openRequested(const QString& path);

private:
    void OnNewConnection();

    QLocalServer* m_pServer;
};
