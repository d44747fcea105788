#pragma once
// A whole scene document, in stream order: the header text "KVR v 4.0.0"
// (read and dropped), the slideshow, then the resource manager. Nothing after
// the manager is read.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "document/Archive.h"
#include "document/ResourceBuffer.h"
#include "document/ResourceManager.h"
#include "document/Tracer.h"
#include "runtime/SceneState.h"
#include "runtime/SlideShow.h"

namespace gd {

inline constexpr std::u16string_view kDocumentHeader = u"KVR v 4.0.0";

struct SceneDocument {
  std::unique_ptr<DS_SlideShow_Light> root;
  std::unique_ptr<DS_DocResManager> manager;
  // What its objects share while it is moved or drawn (see SceneState.h).
  std::unique_ptr<SceneState> state = std::make_unique<SceneState>();
};

// Reads a document from an attached buffer; throws DocumentFormatError for
// anything that is not a whole, well-formed document.
SceneDocument LoadDocument(ResourceBuffer& buffer, DS_IOF_Tracer* tracer = nullptr);
SceneDocument LoadDocument(std::span<const uint8_t> bytes, DS_IOF_Tracer* tracer = nullptr);
SceneDocument LoadDocumentFile(const std::filesystem::path& path, DS_IOF_Tracer* tracer = nullptr);

void WriteDocument(DS_IOF_Virtual& ar, const SceneDocument& document);
std::vector<uint8_t> WriteDocument(const SceneDocument& document);

}  // namespace gd
