#pragma once
// Files dropped onto the player window by other applications, through the
// X drag-and-drop protocol (version 5) on the player's own connection.
//
// The window says it takes drops (XdndAware). While a source drags over it,
// each position is answered with a status: accepted, with the action the
// drop would take, when the source offers text/uri-list. On the drop the
// list is asked for (XConvertSelection on XdndSelection) and the frame loop
// goes on; when it arrives, Handle gives a Dropped event, the application
// brings the files in and calls Finish with what it did. A source that does
// not deliver the list within a few seconds is answered with no action
// (Expire), and so is a list too large for one property.

#include <chrono>
#include <string>
#include <utility>

#include "desktop/DropAction.h"
#include "desktop/PlayerEvents.h"
#include "desktop/XDisplay.h"

namespace gd {

class XdndTarget {
 public:
  static constexpr int kVersion = 5;
  static constexpr std::chrono::seconds kDataTimeout{3};

  // Marks `window` as a drop target.
  XdndTarget(_XDisplay* display, XWindow window);
  XdndTarget(const XdndTarget&) = delete;
  XdndTarget& operator=(const XdndTarget&) = delete;

  // Takes the event when it belongs to a drag over the window (true then).
  // `dropped` becomes a Dropped event when a drop's file list arrived, and
  // stays Other otherwise.
  bool Handle(const _XEvent& event, PlayerEvent& dropped);
  // Tells the source the drop is done: accepted with `action`, or refused
  // (Refuse). Nothing happens when no drop waits for an answer.
  void Finish(DropAction action);
  // Refuses a drop whose list has not arrived in time.
  void Expire(std::chrono::steady_clock::time_point now);
  // Whether a drop waits for its list or for Finish.
  bool Dropping() const { return stage_ != Stage::Idle && stage_ != Stage::Over; }
  // Why the last drop failed before it reached the application, once.
  std::string TakeError() { return std::exchange(error_, {}); }

 private:
  enum class Stage { Idle, Over, AwaitingData, AwaitingFinish };

  void Enter(const long* data);
  void Position(const long* data);
  void Drop(const long* data);
  bool Received(const _XEvent& event, PlayerEvent& dropped);
  void SendStatus(bool accept);
  void Send(unsigned long type, long l1, long l2, long l3, long l4);
  unsigned long ActionAtom(DropAction action) const;
  unsigned Modifiers() const;
  void Reset();

  _XDisplay* display_;
  XWindow window_;
  // Atoms, interned once.
  unsigned long aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, typeList_,
      uriList_, actionCopy_, actionMove_, property_, incr_;

  Stage stage_ = Stage::Idle;
  XWindow source_ = 0;
  int version_ = 0;
  bool offersUris_ = false;
  bool asksMove_ = false;
  int x_ = 0, y_ = 0;  // the pointer in window coordinates
  std::chrono::steady_clock::time_point deadline_;
  std::string error_;
};

}  // namespace gd
