#include "runtime/Layer.h"

namespace gd {

DS_2D_Light::DS_2D_Light() : picture_(ds_string(kLibrary), kDefaultPicture) {}

}  // namespace gd
