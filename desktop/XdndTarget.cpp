/*
 * Runs the receiving side of an X file drag as a small state machine fed by Handle. Enter records
 * the source and moves from Idle to Over, Position keeps the drop point and answers with a status,
 * and Drop requests the list and moves to AwaitingData. Received collects the list and moves to
 * AwaitingFinish, where the caller must end the drop with Finish. Refusals along the way also go
 * through Finish, which answers the source and resets to Idle. Expire has to be called regularly,
 * as it is what ends a wait for a silent source.
 */
#include "desktop/XdndTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "desktop/XProperties.h"
#include "platform/x11/XErrorTrap.h"

namespace gd {
namespace {

// A file list larger than this is not taken (the property is read at once).
constexpr long kMaxListBytes = 4L << 20;

}  // namespace

XdndTarget::XdndTarget(_XDisplay* display, XWindow window)
    : display_(display),
      window_(window),
      aware_(InternAtom(display, "XdndAware")),
      enter_(InternAtom(display, "XdndEnter")),
      position_(InternAtom(display, "XdndPosition")),
      status_(InternAtom(display, "XdndStatus")),
      leave_(InternAtom(display, "XdndLeave")),
      drop_(InternAtom(display, "XdndDrop")),
      finished_(InternAtom(display, "XdndFinished")),
      selection_(InternAtom(display, "XdndSelection")),
      typeList_(InternAtom(display, "XdndTypeList")),
      uriList_(InternAtom(display, "text/uri-list")),
      actionCopy_(InternAtom(display, "XdndActionCopy")),
      actionMove_(InternAtom(display, "XdndActionMove")),
      property_(InternAtom(display, "GD_XDND_FILES")),
      incr_(InternAtom(display, "INCR")) {
  WriteListProperty(display_, window_, "XdndAware", XA_ATOM,
                    {static_cast<unsigned long>(kVersion)});
}

bool XdndTarget::Handle(const _XEvent& event, PlayerEvent& dropped) {
  dropped = {};
  // The answer to XConvertSelection is not a client message, so it is taken before the filter
  // below; Received checks the window and selection itself.
  if (event.type == SelectionNotify) return Received(event, dropped);
  if (event.type != ClientMessage || event.xclient.window != window_ || event.xclient.format != 32)
    return false;
  const unsigned long type = event.xclient.message_type;
  const long* data = event.xclient.data.l;
  if (type == enter_) {
    Enter(data);
  } else if (type == position_) {
    Position(data);
  } else if (type == leave_) {
    // Once the drop has begun the stage is past Over, so a leave message no longer cancels it.
    if (stage_ == Stage::Over && static_cast<XWindow>(data[0]) == source_) Reset();
  } else if (type == drop_) {
    Drop(data);
  } else {
    return false;
  }
  return true;
}

void XdndTarget::Enter(const long* data) {
  // A drop still being served keeps its source until it is finished.
  if (Dropping()) return;
  Reset();
  // The top byte holds the protocol version and the lowest bit flags a longer type list:
  // 0x05000001 means version 5 with the types read from the source's window.
  version_ = static_cast<int>(static_cast<unsigned long>(data[1]) >> 24);
  if (version_ < 3) return;  // older sources send no action; they are not served
  source_ = static_cast<XWindow>(data[0]);
  stage_ = Stage::Over;
  std::vector<unsigned long> types;
  if (data[1] & 1) {
    // More than three types: the source lists them on its window.
    XErrorTrap trap(display_);
    types = ReadListProperty(display_, source_, "XdndTypeList", XA_ATOM);
  } else {
    // Up to three types fit in the message itself, in items 2 to 4; unused places are zero and
    // match no atom.
    for (int i = 2; i < 5; ++i) types.push_back(static_cast<unsigned long>(data[i]));
  }
  offersUris_ = std::find(types.begin(), types.end(), uriList_) != types.end();
}

void XdndTarget::Position(const long* data) {
  if (static_cast<XWindow>(data[0]) != source_ || stage_ != Stage::Over) return;
  // Both root coordinates share one item, x in the upper 16 bits: 0x01900064 is x 400, y 100.
  const int rootX = static_cast<int>((static_cast<unsigned long>(data[2]) >> 16) & 0xffff);
  const int rootY = static_cast<int>(static_cast<unsigned long>(data[2]) & 0xffff);
  Window child = 0;
  // The result is stored in x_ and y_ because the drop message carries no position; the last one
  // seen here becomes the drop point.
  XTranslateCoordinates(display_, DefaultRootWindow(display_), window_, rootX, rootY, &x_, &y_,
                        &child);
  asksMove_ = static_cast<unsigned long>(data[4]) == actionMove_;
  SendStatus(offersUris_);
}

void XdndTarget::Drop(const long* data) {
  if (static_cast<XWindow>(data[0]) != source_ || stage_ != Stage::Over) return;
  if (!offersUris_) {
    // Finish ignores calls made while the stage is still Over, so the stage moves first; otherwise
    // the source would get no answer.
    stage_ = Stage::AwaitingFinish;
    Finish(DropAction::Refuse);
    return;
  }
  // Asked with the drop's own time, so the list is the one of this drag.
  const auto time = static_cast<Time>(data[2]);
  // Clears anything left from an earlier transfer, so old data cannot pass for this drop's list.
  XDeleteProperty(display_, window_, property_);
  XConvertSelection(display_, selection_, uriList_, property_, window_, time ? time : CurrentTime);
  XFlush(display_);
  stage_ = Stage::AwaitingData;
  deadline_ = std::chrono::steady_clock::now() + kDataTimeout;
}

bool XdndTarget::Received(const _XEvent& event, PlayerEvent& dropped) {
  const XSelectionEvent& notify = event.xselection;
  if (notify.requestor != window_ || notify.selection != selection_) return false;
  if (stage_ != Stage::AwaitingData) return true;  // a late answer to a drop already refused
  // From here Expire no longer applies, since it watches only AwaitingData; the drop stays open
  // until Finish.
  stage_ = Stage::AwaitingFinish;
  if (notify.property == None) {
    error_ = "the dragged files could not be read from the application they came from";
    Finish(DropAction::Refuse);
    return true;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* bytes = nullptr;
  // The length is in 32-bit units, hence the division: 4194304 bytes are 1048576 units. True
  // deletes the property once it has been read to its end.
  const int status = XGetWindowProperty(display_, window_, property_, 0, kMaxListBytes / 4, True,
                                        AnyPropertyType, &type, &format, &count, &after, &bytes);
  std::string text;
  if (status == Success && bytes && format == 8)
    text.assign(reinterpret_cast<const char*>(bytes), count);
  if (bytes) XFree(bytes);
  // INCR announces a transfer in pieces, which is not followed here. With bytes left over the
  // server keeps the property, so it is deleted by hand.
  if (status != Success || type == incr_ || after > 0 || format != 8) {
    XDeleteProperty(display_, window_, property_);
    error_ = "the list of dragged files is too large or unreadable; nothing was brought in";
    Finish(DropAction::Refuse);
    return true;
  }
  dropped.kind = PlayerEvent::Dropped;
  dropped.x = x_, dropped.y = y_;
  dropped.state = Modifiers();
  dropped.text = std::move(text);
  dropped.asksMove = asksMove_;
  return true;
}

void XdndTarget::Finish(DropAction action) {
  if (stage_ != Stage::AwaitingData && stage_ != Stage::AwaitingFinish) return;
  const bool accepted = action != DropAction::Refuse;
  // The action is sent from version 5 on. A Move then sends 1 and the move atom, a Refuse sends 0
  // and None; an older source gets 0 in the action's place.
  Send(finished_, accepted ? 1 : 0, version_ >= 5 ? static_cast<long>(ActionAtom(action)) : 0, 0,
       0);
  Reset();
}

void XdndTarget::Expire(std::chrono::steady_clock::time_point now) {
  // A deadline that has just been reached already counts as missed.
  if (stage_ != Stage::AwaitingData || now < deadline_) return;
  error_ =
      "the application the files were dragged from did not hand them over; nothing was brought in";
  Finish(DropAction::Refuse);
}

void XdndTarget::SendStatus(bool accept) {
  // Bit 1 asks for a position message at every move: the drop point matters.
  const DropAction action = ChooseDropAction(asksMove_, Modifiers(), true);
  // An accepted position sends 1 | 2 = 3 with an action, a refused one sends 2 with none. The two
  // zeros in between describe an empty rectangle.
  Send(status_, (accept ? 1 : 0) | 2, 0, 0, accept ? static_cast<long>(ActionAtom(action)) : 0);
}

void XdndTarget::Send(unsigned long type, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display_;
  event.xclient.window = source_;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  // The first item names the answering window, so the source can tell which target is speaking.
  event.xclient.data.l[0] = static_cast<long>(window_);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XErrorTrap trap(display_);  // the source may be gone
  // With no event mask the server delivers the message to the client that created the source
  // window.
  XSendEvent(display_, source_, False, NoEventMask, &event);
  XFlush(display_);
}

unsigned long XdndTarget::ActionAtom(DropAction action) const {
  switch (action) {
    case DropAction::Copy:
      return actionCopy_;
    case DropAction::Move:
      return actionMove_;
    case DropAction::Refuse:
      break;
  }
  return None;
}

unsigned XdndTarget::Modifiers() const {
  // The keys held now: the source's own choice of action says nothing of Ctrl
  // or Shift when it only asks for a copy.
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &mask);
  // The mask also reports mouse buttons and locks such as Caps Lock, which must not influence the
  // action.
  return mask & (ShiftMask | ControlMask);
}

void XdndTarget::Reset() {
  // The error text is left alone, so TakeError can still report it after Finish has reset the
  // drag.
  stage_ = Stage::Idle;
  source_ = 0;
  version_ = 0;
  offersUris_ = false;
  asksMove_ = false;
}

}  // namespace gd
