/*
 * Plays both ends of an Xdnd drag, each as a client with its own window. Neither end runs by
 * itself: messages wait on the connection until Serve is called, and one Serve may only prompt the
 * next step at the other end. After Hover and Drop, the site's Serve asks for the list, the
 * source's Serve hands it over, the site's next Serve stores it and reports the end, and the
 * source's next Serve reads that report. Serve records what came in public fields for tests to
 * check.
 */
#include "tests/support/XdndPeers.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <utility>

namespace gd::test {
namespace {

// The protocol version both peers state: the source in its enter message, the drop site in its
// XdndAware property.
constexpr int kVersion = 5;

unsigned long Intern(_XDisplay* display, const char* name) {
  return XInternAtom(display, name, False);
}

// One drag-and-drop message from window `from` to window `to`: the sender
// first, then the four words of `type`.
void SendMessage(_XDisplay* display, XId from, XId to, const char* type, long l1, long l2, long l3,
                 long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = Intern(display, type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(from);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, to, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

XdndSource::XdndSource(const std::string& display, std::string uriList)
    : uriList_(std::move(uriList)) {
  display_ = XOpenDisplay(display.c_str());
  if (!display_) return;
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  // The list travels as the XdndSelection selection, so the source must own it before a target
  // asks. The window is never mapped; it exists to own the selection and receive messages.
  XSetSelectionOwner(display_, Intern(display_, "XdndSelection"), window_, CurrentTime);
  XSync(display_, False);
}

XdndSource::~XdndSource() {
  if (display_) XCloseDisplay(display_);
}

// Answers 0 when the property is missing, isn't of type ATOM, or isn't a single 32-bit item.
int XdndSource::AwareVersion(XId target) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int version = 0;
  if (XGetWindowProperty(display_, target, Intern(display_, "XdndAware"), 0, 1, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    version = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return version;
}

void XdndSource::Hover(XId target, int rootX, int rootY, const char* action) {
  if (target_ != target) {
    target_ = target;
    // The version goes in the top byte: 5 << 24 is 0x05000000. The low bit stays clear, which says
    // the types offered fit in this message; the unused slots are 0.
    Send("XdndEnter", static_cast<long>(kVersion) << 24,
         static_cast<long>(Intern(display_, "text/uri-list")), 0, 0);
  }
  // Both coordinates share one word, x in the upper half: (100, 50) gives 100 * 65536 + 50 =
  // 6553650. rootY must be from 0 to 65535, or it would spill into x.
  Send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
       static_cast<long>(Intern(display_, action)));
}

// Both end the drag: the next hover enters anew.
void XdndSource::Drop() {
  // Sent before the target is cleared, because Send drops messages when there is no target.
  Send("XdndDrop", 0, CurrentTime, 0, 0);
  target_ = 0;
}

void XdndSource::Leave() {
  Send("XdndLeave", 0, 0, 0, 0);
  target_ = 0;
}

// Without a current target nothing is sent, so a Drop or Leave before the first Hover does
// nothing.
void XdndSource::Send(const char* type, long l1, long l2, long l3, long l4) {
  if (target_ != 0) SendMessage(display_, window_, target_, type, l1, l2, l3, l4);
}

std::string XdndSource::AtomName(unsigned long atom) const {
  if (atom == None) return {};
  char* name = XGetAtomName(display_, atom);
  std::string text = name ? name : "";
  if (name) XFree(name);
  return text;
}

void XdndSource::Serve() {
  // Makes a round trip to the server, so that events it sent before answering are in the queue
  // when the loop starts.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    if (!handsOver) {
      // Only the messages; requests for the list stay queued.
      if (!XCheckTypedWindowEvent(display_, window_, ClientMessage, &event)) return;
    } else {
      XNextEvent(display_, &event);
    }
    if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // None tells the requestor it was refused. That stands unless the request is for
      // text/uri-list and names a property to write to.
      reply.xselection.property = None;
      if (request.target == Intern(display_, "text/uri-list") && request.property != None) {
        ++listRequests;
        XChangeProperty(display_, request.requestor, request.property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(uriList_.data()),
                        static_cast<int>(uriList_.size()));
        reply.xselection.property = request.property;
      }
      // The property is written before this notice goes out, so the requestor finds the list there
      // when it reads.
      XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
      XFlush(display_);
    } else if (event.type == ClientMessage) {
      const long* data = event.xclient.data.l;
      const std::string type = AtomName(event.xclient.message_type);
      // Both replies keep the accepted flag in the low bit of item 1, but the action is in item 4
      // of a status and in item 2 of a finished message.
      if (type == "XdndStatus")
        status = XdndReply{(data[1] & 1) != 0, AtomName(static_cast<unsigned long>(data[4]))};
      if (type == "XdndFinished") {
        finished = XdndReply{(data[1] & 1) != 0, AtomName(static_cast<unsigned long>(data[2]))};
      }
    }
  }
}

XdndDropSite::XdndDropSite(const std::string& display, int x, int y, int width, int height) {
  display_ = XOpenDisplay(display.c_str());
  if (!display_) return;
  window_ =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0x336699);
  // Held in a long because Xlib reads format 32 data as longs. The property is set before the
  // window is mapped, so a source that sees the window on screen finds it aware.
  const unsigned long version = kVersion;
  XChangeProperty(display_, window_, Intern(display_, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
  XMapRaised(display_, window_);
  XSync(display_, False);
}

XdndDropSite::~XdndDropSite() {
  if (display_) XCloseDisplay(display_);
}

void XdndDropSite::Send(const char* type, long l1, long l2, long l3, long l4) {
  SendMessage(display_, window_, source_, type, l1, l2, l3, l4);
}

void XdndDropSite::Serve() {
  XSync(display_, False);
  const Atom uriList = Intern(display_, "text/uri-list");
  const Atom property = Intern(display_, "DROPPED");
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == ClientMessage && event.xclient.window == window_) {
      const long* data = event.xclient.data.l;
      const Atom type = event.xclient.message_type;
      if (type == Intern(display_, "XdndEnter")) {
        source_ = static_cast<XId>(data[0]);
      } else if (type == Intern(display_, "XdndPosition")) {
        source_ = static_cast<XId>(data[0]);
        ++positions;
        // Bit 0 accepts the drop and bit 1 asks for further position messages. The rectangle is
        // left empty.
        Send("XdndStatus", 1 | 2, 0, 0, static_cast<long>(Intern(display_, "XdndActionCopy")));
      } else if (type == Intern(display_, "XdndLeave")) {
        ++leaves;
      } else if (type == Intern(display_, "XdndDrop")) {
        dropped = true;
        // Only asks for the list. It arrives later as a SelectionNotify, after the source has
        // served the request.
        XConvertSelection(display_, Intern(display_, "XdndSelection"), uriList, property, window_,
                          static_cast<Time>(data[2]));
        XFlush(display_);
      }
    } else if (event.type == SelectionNotify && event.xselection.requestor == window_) {
      // Stays empty if the source refused. `received` then holds an empty string, which differs
      // from no value at all, where no answer has come yet.
      std::string text;
      if (event.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        // Reads up to 1 << 20 units of four bytes, or 4 MiB, and deletes the property once it has
        // been read to the end.
        if (XGetWindowProperty(display_, window_, property, 0, 1 << 20, True, AnyPropertyType,
                               &type, &format, &count, &after, &bytes) == Success &&
            bytes) {
          text.assign(reinterpret_cast<const char*>(bytes), count);
        }
        if (bytes) XFree(bytes);
      }
      received = text;
      Send("XdndFinished", text.empty() ? 0 : 1,
           static_cast<long>(Intern(display_, "XdndActionCopy")), 0, 0);
    }
  }
}

}  // namespace gd::test
