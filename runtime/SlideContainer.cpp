#include "runtime/SlideContainer.h"

namespace gd {

DS_SlideContainer::DS_SlideContainer() : fadeIn_(1), fadeOut_(1), show_(10), spare_(0) {}

DS_SlideContainer::~DS_SlideContainer() = default;

}  // namespace gd
