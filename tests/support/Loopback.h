// A listening TCP socket on 127.0.0.1 at a port the kernel picks, for the test servers.
#pragma once

namespace testing_support {

/// The socket's descriptor; its port goes to `port`.
int listenOnLoopback(int backlog, int& port);

} // namespace testing_support
