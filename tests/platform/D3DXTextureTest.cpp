// Textures from picture files: sizes, reported source info, formats, colour
// keys, failures, and surface-to-surface copies.

#include "platform/renderer/D3DXTexture.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "tests/platform/DeviceFixture.h"

namespace gd {
namespace {

// Loads a 3 × 2 picture as a texture and copies between surfaces, on the headless device that
// DeviceTest sets up. The picture tests write the colours to a PNG, decode it from memory through
// Load or straight from the path, and compare what locking level 0 gives back. The copy tests use
// no file: they fill textures directly and copy one level's surface to another. PngBytes is what
// creates the file, so it must run before a test opens PngPath, and the destructor removes the
// file after each test.
class D3DXTextureTest : public DeviceTest {
 protected:
  // The overload taking an error code is used because an exception leaving a destructor would end
  // the process. Tests that never call PngBytes have no file to remove, which is not an error
  // here.
  ~D3DXTextureTest() override {
    std::error_code ignored;
    std::filesystem::remove(PngPath(), ignored);
  }

  // A 3 × 2 picture: red, green, blue over white, black, grey.
  static constexpr D3DCOLOR kPicture[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080};

  // A file of this process's own: tests run side by side share the temporary folder.
  static std::filesystem::path PngPath() {
    return std::filesystem::path(testing::TempDir()) / ("d3dx-texture-test-" + std::to_string(getpid()) + ".png");
  }

  // Writes the file anew on each call and returns its encoded bytes, so a caller may cut or alter
  // its copy without affecting another test.
  std::vector<uint8_t> PngBytes() {
    const auto path = PngPath();
    // The last argument is the length of a row in bytes: 3 texels of 4 bytes make 12.
    EXPECT_TRUE(WritePng(path, 3, 2, reinterpret_cast<const uint8_t*>(kPicture), 12));
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Returns level 0 packed without padding, so texel (x, y) is at y * width + x. It copies 4 bytes
  // for each texel and so suits 32-bit formats only.
  std::vector<D3DCOLOR> Texels(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    std::vector<D3DCOLOR> texels(size_t{desc.Width} * desc.Height);
    // Rows are copied one at a time because the pitch may be larger than the row itself. At width
    // 3, row 1 is read from one pitch into the locked bits but lands at element 3.
    for (UINT y = 0; y < desc.Height; ++y) {
      std::memcpy(&texels[size_t{y} * desc.Width], static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch,
                  size_t{desc.Width} * 4);
    }
    texture->UnlockRect(0);
    return texels;
  }

  // The one size stands for both width and height, so the special D3DX sizes apply to both alike.
  // It asks for a single level and lets the loader choose the format; a key of 0 turns colour
  // keying off.
  HRESULT Load(const std::vector<uint8_t>& bytes, UINT size, D3DCOLOR key, D3DXIMAGE_INFO* info,
               ComPtr<IDirect3DTexture9>& texture) {
    return D3DXCreateTextureFromFileInMemoryEx(device_.Get(), bytes.data(), static_cast<UINT>(bytes.size()), size,
                                               size, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                               D3DX_FILTER_NONE, key, info, nullptr, texture.Put());
  }
};

TEST_F(D3DXTextureTest, DefaultSizeRoundsUpAndReportsTheSourceSize) {
  ComPtr<IDirect3DTexture9> texture;
  D3DXIMAGE_INFO info{};
  // The default size rounds each side up to a power of two: 3 becomes 4, while 2 already is one
  // and stays. The info must still give the size in the file, not that of the texture.
  ASSERT_EQ(Load(PngBytes(), D3DX_DEFAULT, 0, &info, texture), S_OK);
  EXPECT_EQ(info.Width, 3u);
  EXPECT_EQ(info.Height, 2u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(texture->GetLevelCount(), 1u);
}

TEST_F(D3DXTextureTest, NonPowerOfTwoKeepsThePixelsExactly) {
  ComPtr<IDirect3DTexture9> texture;
  // This size keeps the picture at 3 × 2, so nothing is resampled and the texels can be compared
  // one for one.
  ASSERT_EQ(Load(PngBytes(), D3DX_DEFAULT_NONPOW2, 0, nullptr, texture), S_OK);
  const auto texels = Texels(texture.Get());
  ASSERT_EQ(texels.size(), 6u);
  // Alpha is forced to 255 before comparing, so only the colour channels are checked, whatever the
  // chosen format holds in the fourth byte.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(texels[i] | 0xFF000000, kPicture[i]) << i;
}

TEST_F(D3DXTextureTest, ColourKeyMakesThatColourTransparent) {
  ComPtr<IDirect3DTexture9> texture;
  // The key is the opaque green at index 1 of the picture. It carries alpha 255 because D3DX
  // compares the whole colour, alpha included.
  ASSERT_EQ(Load(PngBytes(), D3DX_DEFAULT_NONPOW2, 0xFF00FF00, nullptr, texture), S_OK);
  const auto texels = Texels(texture.Get());
  // A matching texel becomes transparent black: its colour is cleared along with its alpha. The
  // red beside it must keep both.
  EXPECT_EQ(texels[1], 0x00000000u);
  EXPECT_EQ(texels[0], 0xFFFF0000u);
}

TEST_F(D3DXTextureTest, DamagedPicturesAndMissingFilesFail) {
  const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  ComPtr<IDirect3DTexture9> texture;
  EXPECT_EQ(Load(garbage, D3DX_DEFAULT, 0, nullptr, texture), D3DXERR_INVALIDDATA);
  // A failed load must leave the pointer empty, so that a caller cannot take it for a texture.
  EXPECT_FALSE(texture);
  auto png = PngBytes();
  // The first half still starts with the PNG signature, so unlike the text above it can be
  // recognised as a picture and is only incomplete. Any failure code is accepted for it.
  png.resize(png.size() / 2);
  EXPECT_TRUE(FAILED(Load(png, D3DX_DEFAULT, 0, nullptr, texture)));
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileExW(device_.Get(), u"/nonexistent/picture.png", D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                                  texture.Put())));
}

TEST_F(D3DXTextureTest, FromAFileOnDisk) {
  // Called for the file it leaves at PngPath, which the load below opens.
  const auto bytes = PngBytes();
  const auto path = PngPath();
  ComPtr<IDirect3DTexture9> texture;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileExW(device_.Get(), path.u16string().c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0,
                                         &info, nullptr, texture.Put()),
            S_OK);
  EXPECT_EQ(info.Width, 3u);
}

TEST_F(D3DXTextureTest, LoadSurfaceFromSurfaceResamplesWithATriangleFilter) {
  // 4 × 4 with a white left half and black right half, copied into 2 × 2.
  D3DCOLOR texels[16];
  // i % 4 is the column, so columns 0 and 1 are white and 2 and 3 black. The edge falls between
  // the two destination columns, and each 2 × 2 block that shrinks to one texel has a single
  // colour.
  for (int i = 0; i < 16; ++i) texels[i] = (i % 4) < 2 ? 0xFFFFFFFF : 0xFF000000;
  auto source = MakeTexture(4, 4, D3DFMT_A8R8G8B8, texels, 4);
  ComPtr<IDirect3DTexture9> destination;
  ASSERT_EQ(D3DXCreateTexture(device_.Get(), 2, 2, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, destination.Put()), S_OK);
  EXPECT_EQ(destination->GetLevelCount(), 2u);  // 0 levels: the full chain
  ComPtr<IDirect3DSurface9> from, to;
  source->GetSurfaceLevel(0, from.Put());
  destination->GetSurfaceLevel(0, to.Put());
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                       D3DX_FILTER_TRIANGLE, 0),
            S_OK);
  const auto result = Texels(destination.Get());
  // Index 0 stands for the white half and index 1 for the black one; the tolerance of 1 leaves
  // room for rounding.
  EXPECT_TRUE(ColourNear(result[0], 0xFFFFFFFF, 1));
  EXPECT_TRUE(ColourNear(result[1], 0xFF000000, 1));
  // From a render target too.
  ComPtr<IDirect3DTexture9> target;
  device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, target.Put(), nullptr);
  ComPtr<IDirect3DSurface9> targetSurface, screen;
  target->GetSurfaceLevel(0, targetSurface.Put());
  // The current target is kept so that it can be put back before the copy, which then reads a
  // surface that is no longer being drawn to.
  device_->GetRenderTarget(0, screen.Put());
  device_->SetRenderTarget(0, targetSurface.Get());
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3366CC, 1.0f, 0);
  device_->SetRenderTarget(0, screen.Get());
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, targetSurface.Get(), nullptr, nullptr,
                                       D3DX_FILTER_TRIANGLE, 0),
            S_OK);
  // The first copy left this texel black, so the new colour can only have come from the second.
  EXPECT_TRUE(ColourNear(Texels(destination.Get())[3], 0xFF3366CC, 1));
}

// Without a filter the texels arrive exactly: from the whole picture (no
// rectangle, or one naming all of it), from a part of it, and from a level
// other than the first.
TEST_F(D3DXTextureTest, LoadSurfaceFromSurfaceCopiesTheTexelsOfTheRectangleItNames) {
  D3DCOLOR texels[8 * 6];
  // Each texel gets its own colour, so one taken from the wrong place shows. The largest product,
  // 47 * 0x030507 = 0x8DEC49, stays below the alpha byte.
  for (int i = 0; i < 8 * 6; ++i) texels[i] = 0xFF000000u | static_cast<D3DCOLOR>(i * 0x030507);
  auto source = MakeTexture(8, 6, D3DFMT_A8R8G8B8, texels, 4);
  struct Case {
    const char* name;
    std::optional<RECT> rect;
    UINT width, height;
  };
  // Right and bottom are exclusive: the part spans 7 - 3 = 4 columns and 4 - 1 = 3 rows. Each
  // destination has exactly the size of its rectangle, so no scaling is involved.
  const Case cases[] = {{"no rectangle", std::nullopt, 8, 6},
                        {"the whole picture", RECT{0, 0, 8, 6}, 8, 6},
                        {"a part", RECT{3, 1, 7, 4}, 4, 3}};
  for (const Case& c : cases) {
    ComPtr<IDirect3DTexture9> destination;
    ASSERT_EQ(D3DXCreateTexture(device_.Get(), c.width, c.height, 1, 0, D3DFMT_A8R8G8B8,
                                D3DPOOL_MANAGED, destination.Put()),
              S_OK);
    ComPtr<IDirect3DSurface9> from, to;
    source->GetSurfaceLevel(0, from.Put());
    destination->GetSurfaceLevel(0, to.Put());
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(), nullptr,
                                         c.rect ? &*c.rect : nullptr, D3DX_FILTER_NONE, 0),
              S_OK)
        << c.name;
    const RECT r = c.rect.value_or(RECT{0, 0, 8, 6});
    const auto result = Texels(destination.Get());
    for (UINT y = 0; y < c.height; ++y) {
      for (UINT x = 0; x < c.width; ++x) {
        // The rectangle's corner is added to the position, and the source row is 8 texels long.
        // For the part, result (0, 0) must be texel 1 * 8 + 3 = 11, and (3, 2) must be texel 3 * 8
        // + 6 = 30.
        EXPECT_EQ(result[y * c.width + x], texels[(y + UINT(r.top)) * 8 + x + UINT(r.left)])
            << c.name << " at " << x << "," << y;
      }
    }
  }
  // The second level of a two-level texture, as uploaded there.
  ComPtr<IDirect3DTexture9> twoLevels, destination;
  ASSERT_EQ(D3DXCreateTexture(device_.Get(), 4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                              twoLevels.Put()),
            S_OK);
  const D3DCOLOR small[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  // Level 1 of a 4 × 4 texture is 2 × 2, hence rows of 2 * 4 = 8 bytes. Level 0 is never given
  // these colours, so a copy that read it instead would not match.
  twoLevels->Upload(1, small, 2 * 4);
  ASSERT_EQ(D3DXCreateTexture(device_.Get(), 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                              destination.Put()),
            S_OK);
  ComPtr<IDirect3DSurface9> from, to;
  twoLevels->GetSurfaceLevel(1, from.Put());
  destination->GetSurfaceLevel(0, to.Put());
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                       D3DX_FILTER_NONE, 0),
            S_OK);
  EXPECT_EQ(Texels(destination.Get()), std::vector<D3DCOLOR>(std::begin(small), std::end(small)));
}

}  // namespace
}  // namespace gd
