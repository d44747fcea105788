// Meshes on screen, rendered headless: an instance lands where its frame
// puts it, a mirrored frame still shows its front faces, a two-sided item
// shows both, count 0 draws nothing, the layer's mesh draws set the states
// they need and leave culling and blending off, the clock and the leaves
// draw their embedded meshes, and damaged mesh data draws nothing.

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <functional>
#include <string_view>

#include "objects3d/Clock.h"
#include "objects3d/LeafFall.h"
#include "objects3d/MeshFill.h"
#include "objects3d/Object3dArray.h"
#include "platform/renderer/CurrentDevice.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

// A unit square in the x-y plane, its corners running clockwise on a screen
// whose y points down: the side the viewer sees is its front.
constexpr std::string_view kSquare = R"(xof 0303txt 0032
Mesh Square {
  4;
  0.0; 0.0; 0.0;,
  1.0; 0.0; 0.0;,
  1.0; 1.0; 0.0;,
  0.0; 1.0; 0.0;;
  2;
  3; 0, 1, 2;,
  3; 0, 2, 3;;
  MeshTextureCoords { 4; 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;; }
}
)";

// The clock's mesh: a square 100 units across in the x-z plane.
constexpr std::string_view kClockMesh = R"(xof 0303txt 0032
Mesh Face {
  4;
  -50.0; 0.0; 50.0;,
  50.0; 0.0; 50.0;,
  50.0; 0.0; -50.0;,
  -50.0; 0.0; -50.0;;
  2;
  3; 0, 1, 2;,
  3; 0, 2, 3;;
  MeshTextureCoords { 4; 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;; }
}
)";

// Copies the text without a terminating zero, so a view cut from the middle of a string, as the
// damaged-mesh test passes, gives just its own bytes. The braces select the vector's
// iterator-range constructor, because iterators do not convert to uint8_t.
std::vector<uint8_t> ToBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// A model of one square per element, placed by a fixed matrix: 16 pixels
// across at (x, 16), or mirrored (its right edge at x + 16).
class PlacedSquares : public DS_3D_Obj_Ctrl {
 public:
  static constexpr std::u16string_view kClassName = u"TestPlacedSquares";
  static constexpr uint32_t kVersion = 1;

  template <class F>
  void Fields(F& f) {
    // Only the base's section is listed, so x, mirrored, faceFlag and twoSided are not among the
    // stored fields. Clone still carries them over, because it uses the copy constructor.
    f.template Section<DS_3D_Obj_Ctrl>(*this);
  }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }

  void BuildItems(MeshItems& items) override {
    items.resize(1);
    FillItem(items[0], Mesh(), Picture());
    items[0].twoSided = twoSided;
  }
  void BindItems(Elements& elements, MeshItems& items) override {
    // The list is rebuilt from nothing on each call, so no pointer to a removed element's frame
    // stays behind. The elements own the frames; the item merely points at them.
    items[0].instances.clear();
    for (auto& element : elements) items[0].instances.push_back(element.get());
  }
  std::unique_ptr<DS_Frame> CreateElement() override {
    auto frame = std::make_unique<DS_Frame>();
    D3DXMATRIX scale, move;
    // The mirrored scale runs the square from 0 to −16, so the move adds 16 to bring it back to
    // the same place. With x = 8 the corners at 0 and 1 land at 8 and 24 unmirrored, and at 24 and
    // 8 mirrored. The same pixels are covered, but the winding on screen is reversed.
    D3DXMatrixScaling(&scale, mirrored ? -16.0f : 16.0f, 16, 1);
    D3DXMatrixTranslation(&move, x + (mirrored ? 16.0f : 0.0f), 16, 0);
    frame->base = scale * move;
    // The flag and the mirroring are read when the element is made, so a test has to set them
    // before playback creates the elements.
    frame->faceFlag = faceFlag;
    // With the start at 8, the first square covers 8…24 and the second 32…48, which leaves a gap
    // of 8 pixels between them.
    x += 24;  // the next element stands to the right
    return frame;
  }
  std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const override {
    return std::make_unique<PlacedSquares>(*this);
  }

  float x = 8;
  bool mirrored = false, faceFlag = true, twoSided = false;
};

// A D3DCOLOR is laid out as 0xAARRGGBB, so the mask drops the alpha that the shift leaves above
// the red: 0xFF208020 gives 0x20, or 32.
int Red(D3DCOLOR c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
int Green(D3DCOLOR c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(D3DCOLOR c) {
  return static_cast<int>(c & 0xFF);
}

// Compares the colour channels and ignores alpha. Each channel may be off by 3, which leaves room
// for rounding in blending and filtering. The expected colour is 0xRRGGBB with a zero top byte,
// because red is taken by the shift alone without a mask.
testing::AssertionResult IsRgb(D3DCOLOR pixel, uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  if (std::abs(Red(pixel) - r) <= 3 && std::abs(Green(pixel) - g) <= 3 &&
      std::abs(Blue(pixel) - b) <= 3) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "pixel is " << Red(pixel) << ", " << Green(pixel) << ", " << Blue(pixel);
}

// A grey 64 × 48 picture shown pixel for pixel.
class MeshDrawTest : public PlaybackTest {
 protected:
  static constexpr uint32_t kBackground = 0x404040;
  static constexpr uint32_t kGreen = 0x00C000;

  // Puts a one-colour 8 × 8 picture into the document's manager and returns the key a link must
  // store to find it. It works on doc_, so it has to be called before Start moves the document
  // away.
  FileKey AddPicture(uint32_t rgb) {
    const FileKey key{u"picture.bmp", nextKey_++};
    EmbeddedFile file;
    file.name = key.path;
    file.data = MakeBmp(8, 8, rgb);
    doc_.manager->Pictures()[key].push_back(file);
    return key;
  }
  FileKey AddMesh(std::string_view text) {
    const FileKey key{u"mesh.x", nextKey_++};
    EmbeddedFile file;
    file.name = key.path;
    file.data = ToBytes(text);
    doc_.manager->OtherFiles()[key].push_back(file);
    return key;
  }
  // The returned reference stays valid after the push, because moving the unique_ptr does not move
  // the object it owns. Tests use it to adjust the squares before Start.
  PlacedSquares& AddSquares(uint32_t count) {
    auto squares = std::make_unique<PlacedSquares>();
    squares->Mesh().Store(AddMesh(kSquare));
    squares->Picture().Store(AddPicture(kGreen));
    squares->Count().Set(count);
    PlacedSquares& added = *squares;
    slide_->Descriptions().push_back(std::move(squares));
    return added;
  }
  // Hands the document to the player by moving it, so everything shown must have been added by
  // then. A test that plays again in a loop first assigns a new doc_ and a new slide_.
  void Start() {
    doc_.root->Slides().push_back(slide_);
    Play(std::move(doc_), Stretch);
  }

  SceneDocument doc_ = EmptyDocument();
  // Built from doc_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  Counted<DS_SlideContainer> slide_ = Slide(doc_, kBackground, kWidth, kHeight, 0, 100, 1);
  // Counts up across pictures and meshes and is not reset when a loop replaces the document, so no
  // two files added by one test share a key number.
  int64_t nextKey_ = 100;
};

TEST_F(MeshDrawTest, AnInstanceCoversTheSquareItsFramePutsItIn) {
  AddSquares(2);
  Start();
  const auto pixels = Frame(0.5);
  EXPECT_TRUE(IsRgb(At(pixels, 16, 24), kGreen));  // 8…24 × 16…32
  EXPECT_TRUE(IsRgb(At(pixels, 9, 17), kGreen));
  EXPECT_TRUE(IsRgb(At(pixels, 40, 24), kGreen)) << "the second element, 24 pixels on";
  // One point off each side of the squares: left of 8, in the gap between 24 and 32, above 16,
  // below 32 and right of 48.
  for (auto [x, y] : {std::pair{6u, 24u}, {28u, 24u}, {16u, 14u}, {16u, 34u}, {58u, 24u}}) {
    EXPECT_TRUE(IsRgb(At(pixels, x, y), kBackground)) << x << ", " << y;
  }
}

// Mirroring reverses the winding on screen, so the flag has to be cleared along with it for the
// front to survive culling. The last two cases differ only in twoSided, which shows that this
// alone brings the culled square back.
TEST_F(MeshDrawTest, TheFaceFlagDecidesWhichWindingIsCulled) {
  struct Case {
    const char* what;
    bool mirrored, faceFlag, twoSided, shown;
  } cases[] = {
      {"front faces with the flag set", false, true, false, true},
      {"a mirrored frame with the flag cleared still shows its front", true, false, false, true},
      {"a mirrored frame with the flag set shows its back: culled", true, true, false, false},
      {"a two-sided item shows either side", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_ = EmptyDocument();
    slide_ = Slide(doc_, kBackground, kWidth, kHeight, 0, 100, 1);
    PlacedSquares& squares = AddSquares(1);
    squares.mirrored = c.mirrored;
    squares.faceFlag = c.faceFlag;
    squares.twoSided = c.twoSided;
    Start();
    const auto pixels = Frame(0.5);
    EXPECT_TRUE(IsRgb(At(pixels, 16, 24), c.shown ? kGreen : kBackground));
    EXPECT_TRUE(IsRgb(At(pixels, 40, 24), kBackground));
  }
}

TEST_F(MeshDrawTest, CountZeroDrawsNothing) {
  AddSquares(0);
  Start();
  const auto pixels = Frame(0.5);
  EXPECT_TRUE(IsRgb(At(pixels, 16, 24), kBackground));
}

// What a mesh draw leaves set on the device.
struct LeftStates {
  // Zero is not a valid cull mode (D3DCULL_NONE is 1), so the cull check also fails if the probe
  // was never drawn.
  DWORD cull = 0, alphaBlend = 0, colourOp = 0, alphaOp = 0;
};

// A scene object that draws one square, 16 pixels across at (8, 16),
// through one of the layer's mesh services: first it sets the device's
// states as an earlier draw might have left them, then it draws, then it
// notes the states the draw left and puts stage 0 back as it was.
class MeshProbe : public DS_ABObj_Constructor {
 public:
  static constexpr std::u16string_view kClassName = u"TestMeshProbe";
  static constexpr uint32_t kVersion = 1;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_ABObj_Constructor>(*this);
  }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }
  std::unique_ptr<DS_ABObj> CreateObject() override { return std::make_unique<Object>(*this); }

  DS_MeshFile mesh;
  DS_ImageFileLink picture;
  bool twoSided = false;
  bool fromBothSides = false;  // DrawMeshTwoSided rather than DrawMeshArray
  // Draw calls this and writes through left without checking either, so both must be set before
  // playback. What left points to has to outlive the drawing.
  std::function<void(IDirect3DDevice9&)> before;
  LeftStates* left = nullptr;

 private:
  class Object : public DS_ABObj {
   public:
    // Keeps a reference to the description, which must outlive the object.
    explicit Object(const MeshProbe& probe) : probe_(probe) {
      FillItem(item_, probe.mesh, probe.picture);
      item_.twoSided = probe.twoSided;
      D3DXMATRIX scale, move;
      D3DXMatrixScaling(&scale, 16, 16, 1);
      D3DXMatrixTranslation(&move, 8, 16, 0);
      // The matrix goes straight into current, because Update does nothing here and no later step
      // would work it out from a base.
      frame_.current = scale * move;
      // The item points at this object's own frame, so a copied or moved object would still refer
      // to the frame of the first.
      item_.instances = {&frame_};
    }
    void Draw(DS_2D_Light& layer) override {
      IDirect3DDevice9& device = *CurrentDevice();
      const D3DTEXTURESTAGESTATETYPE stage[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
      DWORD saved[std::size(stage)] = {};
      // Saved before the hook runs, so that a tint set there does not reach draws that come after
      // this object.
      for (size_t i = 0; i < std::size(stage); ++i) device.GetTextureStageState(0, stage[i], &saved[i]);
      probe_.before(device);
      if (probe_.fromBothSides) {
        layer.DrawMeshTwoSided(item_);
      } else {
        layer.DrawMeshArray(item_);
      }
      // The states are noted before stage 0 is put back; the other way round, the colour and alpha
      // operations read here would be the saved ones and not those the draw left.
      LeftStates& left = *probe_.left;
      device.GetRenderState(D3DRS_CULLMODE, &left.cull);
      device.GetRenderState(D3DRS_ALPHABLENDENABLE, &left.alphaBlend);
      device.GetTextureStageState(0, D3DTSS_COLOROP, &left.colourOp);
      device.GetTextureStageState(0, D3DTSS_ALPHAOP, &left.alphaOp);
      for (size_t i = 0; i < std::size(stage); ++i) device.SetTextureStageState(0, stage[i], saved[i]);
    }
    void DrawOutline(DS_2D_Light&, bool) override {}
    void Update(float) override {}
    void SyncArea() override {}

   private:
    const MeshProbe& probe_;
    MeshItem item_;
    DS_Frame frame_;
  };
};

// An 8 × 8 PNG of one colour, half transparent.
std::vector<uint8_t> HalfTransparentPng(uint32_t rgb) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 64; ++i) {
    pixels.insert(pixels.end(),
                  {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 128});
  }
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        const auto* p = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
      },
      &out, 8, 8, 4, pixels.data(), 8 * 4);
  return out;
}

TEST_F(MeshDrawTest, MeshDrawsSetWhatTheyNeedAndLeaveCullingAndBlendingOff) {
  // The square's texture is green at half alpha: blended over the grey
  // picture it comes out half way between the two.
  const uint32_t blended = 0x208020, opaque = kGreen;
  // Stage 0 left combining with a blue texture factor at full alpha, as
  // no draw of ours leaves it: what is drawn by its texture alone does not
  // show it.
  const auto tinted = [](IDirect3DDevice9& device) {
    // With these states still in force, green modulated by blue would come out black, and the
    // factor's full alpha would hide the grey behind it. The expected half-way colour therefore
    // appears only if the draw sets its own stage operations.
    device.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF);
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  };
  struct Case {
    const char* what;
    bool fromBothSides;
    bool twoSided;
    DWORD cullBefore, blendBefore;
    bool tintBefore;
    uint32_t shown;  // at the square's centre; 0 when not checked
  } cases[] = {
      {"a one-sided array item", false, false, D3DCULL_CW, FALSE, false, opaque},
      {"a one-sided array item after blending", false, false, D3DCULL_CCW, TRUE, false, 0},
      {"a two-sided array item blends", false, true, D3DCULL_CCW, FALSE, false, blended},
      {"a mesh drawn from both sides, by its texture alone", true, false, D3DCULL_CW, FALSE, true, blended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_ = EmptyDocument();
    slide_ = Slide(doc_, kBackground, kWidth, kHeight, 0, 100, 1);
    LeftStates left;
    auto probe = std::make_unique<MeshProbe>();
    probe->mesh.Store(AddMesh(kSquare));
    const FileKey picture{u"half.png", nextKey_++};
    EmbeddedFile file;
    file.name = picture.path;
    file.data = HalfTransparentPng(kGreen);
    doc_.manager->Pictures()[picture] = {file};
    probe->picture.Store(picture);
    probe->twoSided = c.twoSided;
    probe->fromBothSides = c.fromBothSides;
    probe->before = [&c, &tinted](IDirect3DDevice9& device) {
      device.SetRenderState(D3DRS_CULLMODE, c.cullBefore);
      device.SetRenderState(D3DRS_ALPHABLENDENABLE, c.blendBefore);
      if (c.tintBefore) tinted(device);
    };
    probe->left = &left;
    slide_->Descriptions().push_back(std::move(probe));
    Start();
    const auto pixels = Frame(0.5);
    if (c.shown != 0) {
      EXPECT_TRUE(IsRgb(At(pixels, 16, 24), c.shown));
    }
    EXPECT_TRUE(IsRgb(At(pixels, 40, 24), kBackground));
    EXPECT_EQ(left.cull, static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(left.alphaBlend, static_cast<DWORD>(FALSE));
    // The stage operations are checked for the two-sided service alone; for DrawMeshArray the test
    // looks just at culling and blending.
    if (c.fromBothSides) {
      EXPECT_EQ(left.colourOp, static_cast<DWORD>(D3DTOP_SELECTARG1));
      EXPECT_EQ(left.alphaOp, static_cast<DWORD>(D3DTOP_SELECTARG1));
    }
  }
}

TEST_F(MeshDrawTest, TheClockFaceStandsAtItsCentreAndSize) {
  auto clock = std::make_unique<DS_ClockConstructor>();
  clock->Mesh().Store(AddMesh(kClockMesh));
  clock->Picture().Store(AddPicture(0xE0C080));
  clock->HandsPicture().Store(AddPicture(0x000080));
  clock->Placement().CentreX().Set(40);
  clock->Placement().CentreY().Set(20);
  clock->Size().Set(20);
  // A fixed time keeps the hands in one place whenever the test runs, so the points checked on the
  // face stay clear of them.
  clock->SetClockSource([] { return WallTime{0, 0, 0}; });
  slide_->Descriptions().push_back(std::move(clock));
  Start();
  const auto pixels = Frame(0.5);
  // Size is the full width: the mesh's 100 units become 20 pixels, so the face covers 30…50 ×
  // 10…30 around (40, 20). Were it the half width, the face would reach from 20 to 60 and the
  // check at x = 28 would fail.
  EXPECT_TRUE(IsRgb(At(pixels, 35, 25), 0xE0C080)) << "inside the face, off the hands";
  EXPECT_TRUE(IsRgb(At(pixels, 45, 15), 0xE0C080));
  EXPECT_TRUE(IsRgb(At(pixels, 28, 20), kBackground));
  EXPECT_TRUE(IsRgb(At(pixels, 40, 33), kBackground));
}

TEST_F(MeshDrawTest, ANewFacePictureRefillsTheFaceAndAMissingPictureDrawsNothing) {
  auto clock = std::make_unique<DS_ClockConstructor>();
  clock->Mesh().Store(AddMesh(kClockMesh));
  clock->Picture().Store(AddPicture(0xE0C080));
  clock->HandsPicture().Store(AddPicture(0x000080));
  clock->Placement().CentreX().Set(40);
  clock->Placement().CentreY().Set(20);
  clock->Size().Set(20);
  // Added before Start although it is used later, because the document can no longer be reached
  // through doc_ once it plays.
  const FileKey blue = AddPicture(0x2040C0);
  slide_->Descriptions().push_back(std::move(clock));
  Start();
  EXPECT_TRUE(IsRgb(At(Frame(0.5), 35, 25), 0xE0C080));

  const auto& objects = player_->Slideshow()->Current()->Objects();
  ASSERT_EQ(objects.size(), 1u);
  // The clock was moved into the slide, so the change is made on the description of the playing
  // array. The cast to a reference throws if the object is of another type, which fails the test.
  auto& array = dynamic_cast<DS_3DObjArray&>(*objects.front());
  array.Description().Picture().Set(blue);
  EXPECT_TRUE(IsRgb(At(Frame(0.6), 35, 25), 0x2040C0)) << "the face item follows its picture";

  // A link that resolves to no picture: the faces are not drawn at all.
  array.Description().Picture().Set({u"missing.bmp", 999});
  // The blue picture was on screen one frame earlier, so this also shows that the old texture is
  // not kept when the new link finds nothing.
  EXPECT_TRUE(IsRgb(At(Frame(0.7), 35, 25), kBackground));
}

TEST_F(MeshDrawTest, LeavesDrawTheirEmbeddedMeshAndPicture) {
  auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
  leaves->MeshFile().name = u"square.x";
  leaves->MeshFile().data = ToBytes(kClockMesh);
  leaves->TextureFile().name = u"leaf.bmp";
  leaves->TextureFile().data = MakeBmp(8, 8, 0xC06000);
  leaves->Count().Set(40);
  leaves->Size().Set(30);
  // This mesh lies in the x-z plane and would be seen edge on if it were not turned. Without spin
  // the tumble angles keep their starting values of 7 to 10 degrees either way, which tilt the
  // leaves enough to show some surface.
  leaves->Spin().Set(0);
  slide_->Descriptions().push_back(std::move(leaves));
  Start();
  const auto pixels = Frame(0.5);
  int coloured = 0;
  // Leaves start at random places, so the test counts matching pixels over the whole picture and
  // does not look at one fixed point.
  for (D3DCOLOR pixel : pixels) coloured += IsRgb(pixel, 0xC06000) ? 1 : 0;
  EXPECT_GT(coloured, 50) << "forty leaves of 30 pixels over a 64 × 48 picture";
}

TEST_F(MeshDrawTest, DamagedMeshDataDrawsNothingAndBreaksNothing) {
  // Four kinds of damage: a vertex count larger than the list that follows, a binary header with
  // hardly any data, text with no header at all, and a good mesh cut off half way.
  for (std::string_view damaged :
       {std::string_view("xof 0303txt 0032\nMesh { 4; 0;0;0;, 1;0;0;; }"),
        std::string_view("xof 0303bin 0032\x01\x02"), std::string_view("not a mesh"),
        kSquare.substr(0, kSquare.size() / 2)}) {
    doc_ = EmptyDocument();
    slide_ = Slide(doc_, kBackground, kWidth, kHeight, 0, 100, 1);
    PlacedSquares& squares = AddSquares(1);
    // Replaces the link to the good mesh that AddSquares stored; the picture stays valid, so the
    // mesh alone can keep the square from showing.
    squares.Mesh().Store(AddMesh(damaged));
    auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
    // The leaves carry their mesh inside themselves and not through a key in the manager, so the
    // same bytes are tried by this second route too.
    leaves->MeshFile().data = ToBytes(damaged);
    leaves->Count().Set(5);
    leaves->Size().Set(10);
    slide_->Descriptions().push_back(std::move(leaves));
    Start();
    const auto pixels = Frame(0.5);
    EXPECT_TRUE(IsRgb(At(pixels, 16, 24), kBackground));
  }
}

}  // namespace
}  // namespace gd
