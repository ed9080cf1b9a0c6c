/*
 * Wraps non-blocking TCP sockets for a listener and a client connection, with waits bounded by
 * deadlines on the steady clock. A connection resolves its host, tries the addresses in turn and
 * keeps the first socket that connects; sending and receiving try the call first and poll only
 * when it would block. PollSocket goes on after a signal, while AwaitSocket cuts a connection's
 * wait into slices so that the end of the run is noticed. Failures are kept as errno values, which
 * the functions in the middle turn into Winsock numbers or player-readable text.
 */
#include "platform/net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/end_signal_watch.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as a wait without end. The cast drops
// fractions, so 0.9 ms left already counts as 0.
int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// A negative timeout counts as 0: the deadline is now, and a poll up to it looks once without
// waiting.
SteadyClock::time_point DeadlineAfter(int milliseconds) {
  return SteadyClock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
}

// A connection's wait looks at most this long before it asks whether the
// run was told to end: a signal that came just before the wait began does
// not wake it.
constexpr int kWaitSliceMs = 100;

// PollSocket up to the deadline, in slices; nothing ready (0) once the run
// is told to end.
uint32_t AwaitSocket(const SocketHandle& socket, uint32_t wanted, SteadyClock::time_point deadline) {
  for (;;) {
    if (EndSignalNoted()) return 0;
    const int left = MillisecondsLeft(deadline);
    const uint32_t ready = PollSocket(socket, wanted, std::min(left, kWaitSliceMs));
    // A slice that covered all the time left was the last one. With 250 ms to go the polls take
    // about 100, 100 and 50 ms. The result 0 stands for both a timeout and the end of the run;
    // FailWait tells them apart.
    if (ready != 0 || left <= kWaitSliceMs) return ready;
  }
}

}  // namespace

bool ResolveTcpHost(const std::string& host, uint16_t port, std::vector<NetAddress>& addresses,
                    int& error) {
  addresses.clear();
  error = 0;
  // A zero byte inside the name would cut it short at c_str(), and a different host would be
  // looked up.
  if (host.empty() || host.find('\0') != std::string::npos) {
    error = EAI_NONAME;
    return false;
  }
  addrinfo hints{};
  // IPv4 and IPv6 are both accepted, and the order getaddrinfo gives is kept, since Connect tries
  // the addresses in that order.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (error != 0) return false;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    // The copy below goes into a fixed sockaddr_storage, so a longer address is passed over.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    NetAddress address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    address.family = entry->ai_family;
    addresses.push_back(address);
  }
  freeaddrinfo(found);
  // A lookup that succeeded but left no usable entry still reports an error, so a false result
  // comes with a nonzero code.
  if (addresses.empty()) error = EAI_NONAME;
  return !addresses.empty();
}

// Gives the numeric address without its port, or an empty string for a family other than IPv4 and
// IPv6.
std::string AddressText(const NetAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw = nullptr;
  if (address.family == AF_INET) {
    raw = &reinterpret_cast<const sockaddr_in*>(&address.storage)->sin_addr;
  } else if (address.family == AF_INET6) {
    raw = &reinterpret_cast<const sockaddr_in6*>(&address.storage)->sin6_addr;
  }
  if (raw == nullptr || inet_ntop(address.family, raw, text, sizeof(text)) == nullptr) return "";
  return text;
}

// ---------------------------------------------------------------- SocketHandle

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept {
  // Without this check a move onto itself would close the descriptor it is meant to keep.
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

// Hands the descriptor over to the caller, who must close it; the handle is closed afterwards and
// its Close does nothing.
int SocketHandle::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void SocketHandle::Close() {
  if (fd_ < 0) return;
  // With lingering off, close returns at once and the system goes on delivering bytes already
  // queued.
  linger noLinger{};
  noLinger.l_onoff = 0;
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &noLinger, sizeof(noLinger));
  ::close(fd_);
  fd_ = -1;
}

// The socket is non-blocking, so connect, send and receive return at once and the waiting is left
// to PollSocket. On failure the handle is closed and error holds errno.
SocketHandle OpenStreamSocket(int family, int& error) {
  error = 0;
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    error = errno;
    return SocketHandle();
  }
  return SocketHandle(fd);
}

int StartConnect(const SocketHandle& socket, const NetAddress& address) {
  if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
    return 0;
  }
  // An interrupted connect goes on in the background, so it is reported as in progress and the
  // caller waits for it as for any other; 0 means connected at once.
  return errno == EINTR ? EINPROGRESS : errno;
}

bool LocalAddressOf(const SocketHandle& socket, NetAddress& address) {
  address = NetAddress();
  socklen_t length = sizeof(address.storage);
  if (getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address.storage), &length) != 0) return false;
  address.length = length;
  address.family = address.storage.ss_family;
  return true;
}

// Closes only the sending half: the peer reads the end of the stream, while its own bytes can
// still be received here.
void ShutdownSending(const SocketHandle& socket) {
  if (socket.IsOpen()) ::shutdown(socket.Get(), SHUT_WR);
}

// Reading SO_ERROR also clears it, so a second call no longer shows the same error.
int PendingSocketError(const SocketHandle& socket) {
  int value = 0;
  socklen_t length = sizeof(value);
  if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &value, &length) != 0) return errno;
  return value;
}

uint32_t PollSocket(const SocketHandle& socket, uint32_t wanted, int timeoutMs) {
  // poll skips a negative descriptor and would just sit out the timeout, so a closed handle fails
  // at once.
  if (!socket.IsOpen()) return kFailed;
  pollfd entry{};
  entry.fd = socket.Get();
  if (wanted & kReadable) entry.events |= POLLIN;
  if (wanted & kWritable) entry.events |= POLLOUT;
  const SteadyClock::time_point deadline = DeadlineAfter(timeoutMs);
  int result = 0;
  do {
    // After a signal only the time left is waited, so repeated signals cannot stretch the timeout.
    result = ::poll(&entry, 1, MillisecondsLeft(deadline));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return kFailed;
  uint32_t ready = 0;
  if (entry.revents & POLLIN) ready |= kReadable;
  if (entry.revents & POLLOUT) ready |= kWritable;
  // poll reports errors and hang-ups even when they were not asked for, so the result can hold
  // kFailed whatever was wanted.
  if (entry.revents & (POLLERR | POLLNVAL)) ready |= kFailed;
  if (entry.revents & POLLHUP) {
    ready |= kFailed;
    // A closed peer still leaves its last bytes (and the end of stream) to read.
    if (wanted & kReadable) ready |= kReadable;
  }
  return ready;
}

// May take fewer bytes than given, so the caller goes on from the count returned. On -1 the error
// is EAGAIN when the send buffer is full.
long SendSome(const SocketHandle& socket, const void* data, std::size_t size, int& error) {
  error = 0;
  ssize_t sent = 0;
  do {
    // With MSG_NOSIGNAL a connection the peer has closed gives EPIPE instead of a SIGPIPE that
    // would end the program.
    sent = ::send(socket.Get(), data, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    error = errno;
    return -1;
  }
  return static_cast<long>(sent);
}

// A result of 0 for a nonzero size means the peer has finished sending; having nothing to read yet
// is -1 with EAGAIN.
long ReceiveSome(const SocketHandle& socket, void* buffer, std::size_t size, int& error) {
  error = 0;
  ssize_t received = 0;
  do {
    received = ::recv(socket.Get(), buffer, size, 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0) {
    error = errno;
    return -1;
  }
  return static_cast<long>(received);
}

// EWOULDBLOCK has no case because it equals EAGAIN on Linux and a second label would not compile.
// Values not listed give 10022, the same number as EINVAL.
int WinsockErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: case EPIPE: return 10054;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return 10022;
  }
}

// For EAI_SYSTEM the cause is in errno, so call this before another call can change it. EAI_NONAME
// falls to the default, 11001.
int WinsockLookupErrorNumber(int lookupError) {
  switch (lookupError) {
    case 0: return 0;
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
    case EAI_SYSTEM: return WinsockErrorNumber(errno);
    default: return 11001;
  }
}

// Like the number above, the text for EAI_SYSTEM depends on errno still being that of the lookup.
std::string LookupFailureText(int lookupError) {
  switch (lookupError) {
    case 0: return "no failure";
    case EAI_AGAIN: return "the name could not be looked up just now (try again later)";
    case EAI_FAIL: return "the name servers could not be asked";
#ifdef EAI_NODATA
    case EAI_NODATA: return "the name has no address";
#endif
    case EAI_NONAME: return "no host of that name was found";
    case EAI_SYSTEM: return SocketFailureText(errno);
    default: return "no host of that name was found";
  }
}

std::string SocketFailureText(int errnoValue) {
  switch (errnoValue) {
    case 0: return "no failure";
    // The calls themselves go on after a signal; only a connection's wait
    // gives up, when the signal ends the run (see TcpConnection).
    case EINTR: return "the run was told to end";
    case ECONNREFUSED: return "the connection was refused (nothing answers on that port)";
    case ETIMEDOUT: return "there was no answer in time (timed out)";
    case ENETUNREACH: case ENETDOWN: return "the network cannot be reached";
    case EHOSTUNREACH: case EHOSTDOWN: return "the host cannot be reached";
    case ECONNRESET: case EPIPE: case ECONNABORTED: return "the server dropped the connection";
    case ENOTCONN: return "the connection was already closed";
    case EADDRNOTAVAIL: return "the address cannot be used from this computer";
    case EAFNOSUPPORT: return "this computer cannot reach that kind of address";
    case EACCES: case EPERM: return "the connection was not allowed by this computer";
    case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM: return "this computer has run out of connections";
    // The number is kept for values without a text of their own: 5 gives "the connection failed
    // (system error 5)".
    default: return "the connection failed (system error " + std::to_string(errnoValue) + ")";
  }
}

std::string LocalHostName() {
  // gethostname may leave a name that was cut short without its final zero; the last byte, kept
  // out of its reach, supplies it.
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return "";
  return name;
}

// ---------------------------------------------------------------- TcpListener

bool TcpListener::Listen(const std::string& address) {
  // The former socket and port are given up first, and the new ones are stored only after every
  // step has worked. A failed Listen therefore leaves the listener closed with port 0.
  socket_.Close();
  port_ = 0;
  std::vector<NetAddress> addresses;
  int error = 0;
  // Port 0 has the system pick a free port, which getsockname reads back below. Only the first
  // address found is used.
  if (!ResolveTcpHost(address, 0, addresses, error)) return false;
  SocketHandle socket = OpenStreamSocket(addresses.front().family, error);
  if (!socket.IsOpen()) return false;
  const int reuse = 1;
  setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&addresses.front().storage),
             addresses.front().length) != 0 ||
      ::listen(socket.Get(), 16) != 0) {
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof(bound);
  if (getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return false;
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
  socket_ = std::move(socket);
  return true;
}

SocketHandle TcpListener::Accept(int timeoutMs) {
  if ((PollSocket(socket_, kReadable, timeoutMs) & kReadable) == 0) return SocketHandle();
  // An accepted socket does not inherit the listener's non-blocking mode on Linux, so both flags
  // are given again. A failed accept gives -1, which makes a closed handle.
  const int fd = ::accept4(socket_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  return SocketHandle(fd);
}

// ---------------------------------------------------------------- TcpConnection

bool TcpConnection::Fail(Failure failure, int error) {
  failure_ = failure;
  error_ = error;
  return false;
}

bool TcpConnection::FailWait() {
  return EndSignalNoted() ? Fail(Failure::kEnded, EINTR) : Fail(Failure::kTimeout, ETIMEDOUT);
}

bool TcpConnection::Connect(const std::string& host, uint16_t port) {
  socket_.Close();
  failure_ = Failure::kNone;
  error_ = 0;
  std::vector<NetAddress> addresses;
  int lookupError = 0;
  // The lookup's own code is not an errno value, so EHOSTUNREACH stands in for it in error_. The
  // lookup is not covered by timeouts_.connectMs.
  if (!ResolveTcpHost(host, port, addresses, lookupError)) return Fail(Failure::kLookup, EHOSTUNREACH);
  return Connect(addresses);
}

bool TcpConnection::Connect(const std::vector<NetAddress>& addresses) {
  socket_.Close();
  failure_ = Failure::kNone;
  error_ = 0;
  if (addresses.empty()) return Fail(Failure::kLookup, EHOSTUNREACH);
  // Each address gets the full connect timeout: three silent ones at 5000 ms take about 15
  // seconds. When all fail, the failure of the last one is what remains.
  for (const NetAddress& address : addresses) {
    if (ConnectTo(address)) return true;
  }
  return false;
}

bool TcpConnection::ConnectTo(const NetAddress& address) {
  int error = 0;
  SocketHandle socket = OpenStreamSocket(address.family, error);
  if (!socket.IsOpen()) return Fail(Failure::kSocket, error);
  error = StartConnect(socket, address);
  if (error == EINPROGRESS) {
    const uint32_t ready = AwaitSocket(socket, kWritable, DeadlineAfter(timeouts_.connectMs));
    if (ready == 0) return FailWait();
    // Being ready only says that the attempt is over; the pending error says whether it succeeded.
    error = PendingSocketError(socket);
  }
  if (error != 0) return Fail(Failure::kConnect, error);
  // The member takes the socket only once connected, so an open socket_ means that a connection
  // was made.
  socket_ = std::move(socket);
  return true;
}

// One deadline covers the whole block and is not renewed when some bytes go out. After a failure
// part of the data may already have been sent, so sending the block again could repeat bytes.
bool TcpConnection::SendAll(const void* data, std::size_t size) {
  if (!socket_.IsOpen()) return Fail(Failure::kClosed, ENOTCONN);
  const auto* bytes = static_cast<const char*>(data);
  const SteadyClock::time_point deadline = DeadlineAfter(timeouts_.sendMs);
  std::size_t done = 0;
  while (done < size) {
    if (EndSignalNoted()) return FailWait();
    int error = 0;
    const long sent = SendSome(socket_, bytes + done, size - done, error);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && error != EAGAIN && error != EWOULDBLOCK) return Fail(Failure::kIo, error);
    // Only a full send buffer leads here. If the wait reports kFailed, which is not 0, the next
    // send returns the actual error.
    if (MillisecondsLeft(deadline) == 0 || AwaitSocket(socket_, kWritable, deadline) == 0) return FailWait();
  }
  return true;
}

// Returns as soon as some bytes are there, not when the buffer is full. Since it reads before it
// waits, a timeout of 0 still picks up what has already arrived.
long TcpConnection::Receive(void* buffer, std::size_t size, int timeoutMs) {
  if (!socket_.IsOpen()) {
    Fail(Failure::kClosed, ENOTCONN);
    return -1;
  }
  // Answered before the read, because a 0 from recv is taken below as the end of the stream.
  if (size == 0) return 0;
  const SteadyClock::time_point deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    if (EndSignalNoted()) {
      FailWait();
      return -1;
    }
    int error = 0;
    const long received = ReceiveSome(socket_, buffer, size, error);
    if (received > 0) return received;
    if (received == 0) {
      // Error 0 marks an orderly end by the peer, unlike the ENOTCONN recorded when the socket was
      // not open.
      Fail(Failure::kClosed, 0);
      return 0;
    }
    if (error != EAGAIN && error != EWOULDBLOCK) {
      Fail(Failure::kIo, error);
      return -1;
    }
    if (MillisecondsLeft(deadline) == 0 || AwaitSocket(socket_, kReadable, deadline) == 0) {
      FailWait();
      return -1;
    }
  }
}

}  // namespace platform
