// The single-instance check: a launch with a file hands it to the running
// instance and ends; a launch that finds nobody listening becomes the
// receiver of later launches' files.
#pragma once

#include "handoffreceiver.h"

#include <QStringList>

#include <chrono>
#include <functional>

// What the check does at its two ends. The composition root fills these.
struct SingleSteps {
    quint16 port = kHandoffPort;
    std::function<void()> endProcess;    // after the handoff: status 0
    std::function<void()> startListener; // nobody took the file: receive from now on
    // Who listens on the port: the path goes only to a process of this
    // user; any other answer keeps it here.
    HandoffReceiver::PeerCheck listenerOwner = &HandoffReceiver::platformPeerOwner;
    // How long the running instance has to take the file (read it and
    // close): past it, the file is opened here.
    std::chrono::milliseconds receiverTakeWait{3000};
};

// Started by the entry and not awaited: connects to 127.0.0.1 at `port`
// (blocking at most 250 ms for the answer, which on the loopback address
// comes at once); when a running instance answers, `args` is not empty and
// the listening process belongs to this user (said on standard error when
// not, or when that cannot be told), sends the first argument (as an
// absolute path, UTF-8, then a line feed) right away and waits, at most
// `receiverTakeWait`, for the receiver to close after reading it; then calls
// endProcess. On any failure, a refusal (a reset) or no close within the
// wait, resets the connection and calls startListener: the launch keeps the
// file it has opened itself and runs on as its own window.
void single(const QStringList &args, SingleSteps steps);
