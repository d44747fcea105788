#pragma once
// The three registries of stored class names: slides, layers and scene
// object descriptions, and the registration of every class this library
// defines.

#include "document/Registry.h"

namespace gd {

class DS_SlideContainer;
class DS_2D_Light;
class DS_ABObj_Constructor;

using IOF_Virtual_Reader = IOF_Virtual_ReaderII<DS_ABObj_Constructor>;
template <class X>
using IOF_Virtual_ReaderT = IOF_Virtual_ReaderT_II<X, DS_ABObj_Constructor>;

ClassRegistry<DS_SlideContainer>& SlideRegistry();
ClassRegistry<DS_2D_Light>& LayerRegistry();
ClassRegistry<DS_ABObj_Constructor>& ObjectRegistry();

// Binds the names of the slide and the plain layer. Safe to call again.
void RegisterRuntimeClasses();

}  // namespace gd
