#pragma once
// The other side of a drag between applications, for tests, each played on
// a connection of its own and driven step by step: a drag source that drops
// a text/uri-list onto a window, as a file manager does, and a window that
// takes drops of text/uri-list, as a file manager's folder view does.

#include <optional>
#include <string>

struct _XDisplay;

namespace gd::test {

using XId = unsigned long;

struct XdndReply {
  bool accepted = false;
  std::string action;  // the atom's name, empty for none
};

class XdndSource {
 public:
  // Offers `uriList` as text/uri-list from a window of its own.
  XdndSource(const std::string& display, std::string uriList);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // Whether `target` says it takes drops, and in which protocol version.
  int AwareVersion(XId target);
  // Enters `target` (once) and moves over it to (rootX, rootY), asking for
  // `action` ("XdndActionCopy", "XdndActionMove", …).
  void Hover(XId target, int rootX, int rootY, const char* action);
  void Drop();
  void Leave();
  // Reads what arrived: answers for the list, status and finished messages.
  void Serve();

  std::optional<XdndReply> status;    // the last status
  std::optional<XdndReply> finished;  // the answer to the drop
  int listRequests = 0;               // how often the list was handed over
  bool handsOver = true;              // false: requests for the list wait unanswered

 private:
  std::string AtomName(unsigned long atom) const;
  void Send(const char* type, long l1, long l2, long l3, long l4);

  _XDisplay* display_ = nullptr;
  XId window_ = 0;
  XId target_ = 0;
  std::string uriList_;
};

class XdndDropSite {
 public:
  // A mapped top-level window at (x, y) of the given size that takes drops.
  XdndDropSite(const std::string& display, int x, int y, int width, int height);
  ~XdndDropSite();
  XdndDropSite(const XdndDropSite&) = delete;
  XdndDropSite& operator=(const XdndDropSite&) = delete;

  bool Connected() const { return display_ != nullptr; }
  XId Window() const { return window_; }
  // Reads what arrived: answers positions (accepting a copy), asks for the
  // list on the drop, and tells the source the drop is done once it has it.
  void Serve();

  int positions = 0;                    // position messages seen
  int leaves = 0;                       // the drag left the window
  bool dropped = false;                 // the drop message came
  std::optional<std::string> received;  // the text/uri-list, once it arrived

 private:
  void Send(const char* type, long l1, long l2, long l3, long l4);

  _XDisplay* display_ = nullptr;
  XId window_ = 0;
  XId source_ = 0;
};

}  // namespace gd::test
