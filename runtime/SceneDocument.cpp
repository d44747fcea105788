/*
 * Reads and writes a scene document in one fixed stream order. The path and byte-span loaders only
 * prepare a ResourceBuffer and hand it to the buffer loader, which fills a fresh slideshow and
 * then a fresh manager. The vector writer likewise wraps the archive writer.
 */
#include "runtime/SceneDocument.h"

#include "document/ArchiveReader.h"
#include "document/ArchiveWriter.h"
#include "document/DocumentError.h"
#include "document/Fields.h"
#include "document/Utf.h"

namespace gd {

SceneDocument LoadDocument(ResourceBuffer& buffer, DS_IOF_Tracer* tracer) {
  if (!buffer.HasBlock() && !buffer.HasFile()) throw DocumentFormatError("no document to read");
  DS_IOF_R<ResourceBuffer> reader(&buffer, tracer);

  // The read is still needed: it moves the reader past the header to the slideshow's fields.
  ds_string header;
  reader.ReadString(header);  // not compared with anything
  if (tracer) tracer->Field("header", QuotedText(header));

  SceneDocument document;
  document.root = std::make_unique<DS_SlideShow_Light>();
  document.manager = std::make_unique<DS_DocResManager>();
  FieldReader top(reader, 0);
  top.Object("", *document.root);
  top.Object("", *document.manager);
  return document;
}

SceneDocument LoadDocument(std::span<const uint8_t> bytes, DS_IOF_Tracer* tracer) {
  ResourceBuffer buffer;
  buffer.Attach(bytes);
  return LoadDocument(buffer, tracer);
}

SceneDocument LoadDocumentFile(const std::filesystem::path& path, DS_IOF_Tracer* tracer) {
  ResourceBuffer buffer;
  if (!buffer.OpenFile(path)) {
    throw DocumentFormatError("cannot open document file " + path.string());
  }
  return LoadDocument(buffer, tracer);
}

// Needs root and manager both set; a default SceneDocument has neither.
void WriteDocument(DS_IOF_Virtual& ar, const SceneDocument& document) {
  ar.WriteString(ds_string(kDocumentHeader));
  document.root->Write(ar);
  document.manager->Write(ar);
}

std::vector<uint8_t> WriteDocument(const SceneDocument& document) {
  ArchiveWriter writer;
  WriteDocument(writer, document);
  return writer.TakeBytes();
}

}  // namespace gd
