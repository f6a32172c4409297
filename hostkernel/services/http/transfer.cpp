#include "hostkernel/services/http/transfer.h"

#include <chrono>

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
}

http_transfer::~http_transfer() {
  if (multi_ == nullptr) return;
  curl_multi_remove_handle(multi_, easy_);
  curl_multi_cleanup(multi_);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, nullptr);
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
  static_cast<http_transfer *>(self)->staged_body_.append(data, size * count);
  return size * count;
}

size_t http_transfer::header_callback(char *data, size_t size, size_t count, void *self) {
  static_cast<http_transfer *>(self)->staged_header_.append(data, size * count);
  return size * count;
}

void http_transfer::deliver() {
  if (!staged_header_.empty()) {
    std::string piece;
    piece.swap(staged_header_);
    if (header_) header_(piece);
  }
  if (!staged_body_.empty()) {
    std::string piece;
    piece.swap(staged_body_);
    if (body_) body_(piece);
  }
}

void http_transfer::act(curl_socket_t fd, int events) {
  curl_multi_socket_action(multi_, fd, events, &running_);
}

bool http_transfer::wait_once() {
  if (timeout_ms_ == 0) {
    act(CURL_SOCKET_TIMEOUT, 0);
    return true;
  }
  if (sockets_.empty()) {
    /* Nothing to watch: sleep until the timer is due. */
    vek::status_t s = wait_->timed_wait(wait_, timeout_ms_ < 0 ? 100 : timeout_ms_);
    if (s != 0) {
      wait_status_ = s;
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
    wait_status_ = vek::status_http_event_wait_failed;
    return false;
  }
  event->watched.clear();
  for (const auto &[fd, what] : sockets_) {
    short events = 0;
    if (what & CURL_POLL_IN) events |= POLLIN;
    if (what & CURL_POLL_OUT) events |= POLLOUT;
    event->watched.push_back({fd, events, 0});
  }
  if (timeout_ms_ > 0)
    event->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms_);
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
    wait_status_ = s;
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
  if (multi_ == nullptr || wait_ == nullptr || wait_->event_wait == nullptr) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  act(CURL_SOCKET_TIMEOUT, 0);
  deliver();
  while (running_ > 0) {
    if (!wait_once()) {
      deliver();
      return CURLE_ABORTED_BY_CALLBACK;
    }
    deliver();
  }
  CURLcode result = CURLE_OK;
  int left = 0;
  while (CURLMsg *m = curl_multi_info_read(multi_, &left))
    if (m->msg == CURLMSG_DONE && m->easy_handle == easy_) result = m->data.result;
  return result;
}

}  // namespace hk
