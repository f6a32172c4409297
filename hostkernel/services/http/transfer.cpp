#include "hostkernel/services/http/transfer.h"

#include <algorithm>

#include "hostkernel/services/events.h"

namespace hk {

http_transfer::http_transfer(CURL *easy, vek::http_wait_record *wait)
    : easy_(easy), multi_(curl_multi_init()), wait_(wait) {
  if (multi_ == nullptr) return;
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &socket_callback);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &timer_callback);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &write_callback);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &header_callback);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &read_callback);
  curl_easy_setopt(easy_, CURLOPT_READDATA, this);
  /* Large reads: fewer trips through curl and the waits for a body. */
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, static_cast<long>(http_receive_buffer));
  staged_body_.reserve(http_body_piece);
}

http_transfer::~http_transfer() {
  if (multi_ == nullptr) return;
  curl_multi_remove_handle(multi_, easy_);
  curl_multi_cleanup(multi_);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(easy_, CURLOPT_READDATA, nullptr);
}

void http_transfer::upload_from(source s, std::string staged, bool ended) {
  upload_ = std::move(s);
  staged_upload_ = std::move(staged);
  upload_offset_ = 0;
  upload_ended_ = ended;
}

int http_transfer::socket_callback(CURL *, curl_socket_t fd, int what, void *self, void *) {
  auto *t = static_cast<http_transfer *>(self);
  if (what == CURL_POLL_REMOVE) t->sockets_.erase(fd);
  else t->sockets_[fd] = what;
  return 0;
}

int http_transfer::timer_callback(CURLM *, long timeout_ms, void *self) {
  static_cast<http_transfer *>(self)->timeout_ms_ = timeout_ms;
  return 0;
}

size_t http_transfer::write_callback(char *data, size_t size, size_t count, void *self) {
  auto *t = static_cast<http_transfer *>(self);
  size_t n = size * count;
  /* A full piece waits for its sink: curl keeps the bytes until resumed. */
  if (!t->staged_body_.empty() && t->staged_body_.size() + n > http_body_piece) {
    t->receive_paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  t->staged_body_.append(data, n);
  return n;
}

size_t http_transfer::header_callback(char *data, size_t size, size_t count, void *self) {
  static_cast<http_transfer *>(self)->staged_headers_.emplace_back(data, size * count);
  return size * count;
}

size_t http_transfer::read_callback(char *data, size_t size, size_t count, void *self) {
  auto *t = static_cast<http_transfer *>(self);
  size_t room = size * count;
  size_t left = t->staged_upload_.size() - t->upload_offset_;
  if (left > 0) {
    size_t n = std::min(room, left);
    t->staged_upload_.copy(data, n, t->upload_offset_);
    t->upload_offset_ += n;
    return n;
  }
  if (t->upload_ended_ || !t->upload_) return 0;
  /* The source is asked between two calls into curl. */
  t->send_paused_ = true;
  return CURL_READFUNC_PAUSE;
}

bool http_transfer::deliver_staged() {
  std::vector<std::string> lines;
  lines.swap(staged_headers_);
  for (const std::string &line : lines) {
    vek::status_t s = header_ ? header_(line) : 0;
    if (s != 0) {
      failure_ = s;
      return false;
    }
  }
  /* The sink may run a nested transfer, or end this one: the pieces are
   * handed over from a buffer of their own, which is kept for the next. */
  std::string body;
  body.swap(staged_body_);
  bool going = true;
  for (size_t at = 0; going && at < body.size(); at += http_body_piece) {
    size_t n = std::min(http_body_piece, body.size() - at);
    vek::status_t s = body_ ? body_(std::string_view(body).substr(at, n)) : 0;
    if (s != 0) {
      failure_ = s;
      going = false;
    }
  }
  if (staged_body_.empty()) {
    body.clear();
    staged_body_.swap(body);
  }
  return going;
}

void http_transfer::resume() {
  int mask = (receive_paused_ ? CURLPAUSE_RECV : 0) | (send_paused_ ? CURLPAUSE_SEND : 0);
  curl_easy_pause(easy_, mask);
}

bool http_transfer::deliver() {
  while (true) {
    if (!deliver_staged()) return false;
    bool paused = receive_paused_ || send_paused_;
    if (!paused || past_deadline()) return true;
    if (send_paused_ && upload_offset_ >= staged_upload_.size() && !upload_ended_) {
      std::string piece;
      bool end = false;
      vek::status_t s = upload_(piece, end);
      if (s != 0) {
        failure_ = s;
        return false;
      }
      staged_upload_ = std::move(piece);
      upload_offset_ = 0;
      upload_ended_ = end;
    }
    receive_paused_ = false;
    send_paused_ = false;
    /* curl may call its callbacks at once, and pause again. */
    resume();
  }
}

void http_transfer::act(curl_socket_t fd, int events) {
  curl_multi_socket_action(multi_, fd, events, &running_);
}

bool http_transfer::past_deadline() const {
  return deadline_ && std::chrono::steady_clock::now() >= *deadline_;
}

bool http_transfer::wait_once() {
  using namespace std::chrono;
  long due = timeout_ms_;
  if (deadline_) {
    auto left = duration_cast<milliseconds>(*deadline_ - steady_clock::now()).count() + 1;
    due = due < 0 ? static_cast<long>(std::max<int64_t>(left, 0))
                  : std::min<long>(due, static_cast<long>(std::max<int64_t>(left, 0)));
  }
  if (due == 0) {
    act(CURL_SOCKET_TIMEOUT, 0);
    return true;
  }
  if (sockets_.empty()) {
    /* Nothing to watch: sleep until the timer is due. */
    vek::status_t s = wait_->timed_wait(wait_, due < 0 ? 100 : due);
    if (s != 0) {
      failure_ = s;
      return false;
    }
    act(CURL_SOCKET_TIMEOUT, 0);
    return true;
  }

  /* The read event while any socket is to be read, else the write event;
   * it watches every socket with the directions curl asked for. */
  bool any_read = false;
  for (const auto &[fd, what] : sockets_) any_read |= (what & CURL_POLL_IN) != 0;
  void *object = any_read ? wait_->read_event : wait_->write_event;
  named_event *event = find_event(object);
  if (event == nullptr) {
    failure_ = vek::status_http_event_wait_failed;
    return false;
  }
  event->watched.clear();
  for (const auto &[fd, what] : sockets_) {
    short events = 0;
    if (what & CURL_POLL_IN) events |= POLLIN;
    if (what & CURL_POLL_OUT) events |= POLLOUT;
    event->watched.push_back({fd, events, 0});
  }
  if (due > 0)
    event->deadline = steady_clock::now() + milliseconds(due);
  else
    event->deadline.reset();

  vek::status_t s = wait_->event_wait(wait_, object);
  std::vector<pollfd> ready;
  ready.swap(event->watched);
  event->deadline.reset();
  if (vek::status_condition(s) == vek::status_condition(vek::status_http_wait_deadline)) {
    act(CURL_SOCKET_TIMEOUT, 0);
    return true;
  }
  if (s != 0) {
    failure_ = s;
    return false;
  }
  for (const pollfd &p : ready) {
    int events = 0;
    if (p.revents & (POLLIN | POLLPRI | POLLHUP)) events |= CURL_CSELECT_IN;
    if (p.revents & POLLOUT) events |= CURL_CSELECT_OUT;
    if (p.revents & (POLLERR | POLLNVAL)) events |= CURL_CSELECT_ERR;
    if (events != 0) act(p.fd, events);
  }
  return true;
}

CURLcode http_transfer::run() {
  if (multi_ == nullptr || wait_ == nullptr || wait_->event_wait == nullptr ||
      wait_->timed_wait == nullptr)
    return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  act(CURL_SOCKET_TIMEOUT, 0);
  if (!deliver()) return CURLE_ABORTED_BY_CALLBACK;
  while (running_ > 0) {
    if (past_deadline()) return CURLE_OPERATION_TIMEDOUT;
    if (!wait_once() || !deliver()) return CURLE_ABORTED_BY_CALLBACK;
  }
  CURLcode result = CURLE_OK;
  int left = 0;
  while (CURLMsg *m = curl_multi_info_read(multi_, &left))
    if (m->msg == CURLMSG_DONE && m->easy_handle == easy_) result = m->data.result;
  return result;
}

}  // namespace hk
