#pragma once
// One program per user: the first instance listens on a local socket in a
// folder only this user can enter; a later start with a file hands the file's
// absolute path to it and exits. Both ends check that the other end is a
// process of the same user, so a file is never handed to someone else's
// program; when anything is off, the later start simply runs on its own.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit CInstanceChannel(QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // The per-user socket name: in $XDG_RUNTIME_DIR when that is a folder of
    // this user's that nobody else may enter, otherwise in a folder of our own
    // under the temporary folder (created with mode 0700, and its owner and mode
    // checked). Empty when no such private folder can be had: then there is no
    // single instance.
    static QString DefaultName();
    // True when path is a real folder (not a link) owned by this user that no
    // one else can read, write or enter.
    static bool IsPrivateDirectory(const QString& path);

    // Starts listening; a socket left behind by a program that ended without
    // closing it is replaced. False when another live instance owns the name.
    bool Listen(const QString& name);
    bool IsListening() const;

    // Hands path to the instance listening on name and waits for its answer.
    // False when none answers within timeoutMs, or when the listener is not a
    // process of this user. Blocking; call it before any window exists.
    static bool SendToRunning(const QString& name, const QString& path, int timeoutMs = 3000);

    // True when the process at the other end of socket runs as this user.
    static bool PeerIsThisUser(const QLocalSocket& socket);

signals:
    // A valid request: an absolute path, already checked for size and form.
    void openRequested(const QString& path);

private:
    void OnNewConnection();

    QLocalServer* m_pServer;
};
