/*
 * Builds screen shapes from type names and text parameters, and copies or shrinks existing ones.
 * The rectangle text becomes texture edges, the rotation text picks which edge pair each corner
 * gets, and the result is written as the shape's texture coordinates. Cloning and shrinking start
 * from an empty shape chosen by class name, and an unknown name gives null. Vertex shapes made
 * here draw through the factory's device.
 */
#include "display/visuals/shape_factory.h"

#include <array>
#include <cmath>

#include "app/text_utils.h"

namespace {

struct TCorner {
  float u = 0.0f;
  float v = 0.0f;
};

struct TRectangle {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

using TCorners = std::array<TCorner, 4>;

// A field that is missing reads as 0, so short lists need no check by the caller.
float Number(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? NarrowToFloat(StringToFloat(fields[index])) : 0.0f;
}

// The rotation text as a number truncated to an integer; texts whose number
// is not finite or lies beyond the int range are no rotation of the four.
int32_t Rotation(const std::string& text) {
  const double value = std::trunc(StringToFloat(text));
  // The range is tested before the cast because converting a double that does not fit an int32_t
  // is undefined. "1.9" becomes 1, while a rejected text becomes -1 and ends in the default case
  // of CornersFor.
  if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) return -1;
  return static_cast<int32_t>(value);
}

// c0..c3 of the rectangle turned by the rotation; all (0, 0) for another one.
TCorners CornersFor(const TRectangle& r, int32_t rotation) {
  const TCorner tl{r.left, r.top};
  const TCorner tr{r.right, r.top};
  const TCorner bl{r.left, r.bottom};
  const TCorner br{r.right, r.bottom};
  switch (rotation) {
    case 0:
      return {tl, tr, bl, br};
    case 1:
      // A quarter turn clockwise: the screen's top-left corner shows the image's bottom-left. Case
      // 3 turns the other way and case 2 is a half turn.
      return {bl, tl, br, tr};
    case 2:
      return {br, bl, tr, tl};
    case 3:
      return {tr, br, tl, bl};
    default:
      return {};
  }
}

// Pixel coordinates on a w by h image; an image without size gives no
// coordinates.
bool PixelRectangle(const std::vector<std::string>& fields, TRectangle& rectangle) {
  const float width = Number(fields, 0);
  const float height = Number(fields, 1);
  if (width == 0.0f || height == 0.0f) return false;
  // Pixels become fractions of the image: "256,128,64,32,128,64" gives left 0.25, top 0.25, right
  // 0.5 and bottom 0.5.
  rectangle = {Number(fields, 2) / width, Number(fields, 3) / height, Number(fields, 4) / width,
               Number(fields, 5) / height};
  return true;
}

void SetCorner(TShape& shape, int32_t index, const TCorner& corner) { shape.SetUV(index, corner.u, corner.v); }

std::unique_ptr<TShape> CopyVertices(std::unique_ptr<TShape> copy, const TShape& shape) {
  copy->SetWidth(shape.GetWidth());
  copy->SetHeight(shape.GetHeight());
  const auto* source = dynamic_cast<const TVertexShape*>(&shape);
  auto* target = dynamic_cast<TVertexShape*>(copy.get());
  if (source != nullptr && target != nullptr) {
    // Copying whole vertices also carries colour and depth, which TShape has no getters for.
    target->CopyVerticesFrom(*source);
    return copy;
  }
  // Other shapes are copied corner by corner through the common interface, positions and texture
  // coordinates only.
  for (int32_t i = 0; i < copy->GetVertexCount(); ++i) {
    copy->SetXY(i, shape.GetX(i), shape.GetY(i));
    copy->SetUV(i, shape.GetU(i), shape.GetV(i));
  }
  return copy;
}

}  // namespace

void ApplyQuadRectangle(TShape& shape, const std::string& rectangle, const std::string& rotation) {
  const std::vector<std::string> fields = SplitString(rectangle, ",");
  TRectangle r;
  // The number of fields selects the form: four are used directly as texture fractions, six or
  // seven are pixels led by the image size. Any other count, or an image size of zero, leaves the
  // shape's coordinates untouched.
  if (fields.size() == 4) {
    r = {Number(fields, 0), Number(fields, 1), Number(fields, 2), Number(fields, 3)};
  } else if (fields.size() == 6 || fields.size() == 7) {
    if (!PixelRectangle(fields, r)) return;
  } else {
    return;
  }
  const TCorners c = CornersFor(r, Rotation(rotation));
  // A seventh field counts by its presence; its value is not read. It swaps corners 1 and 2, which
  // mirrors the picture about the diagonal from corner 0 to corner 3.
  const bool transposed = fields.size() == 7;
  SetCorner(shape, 0, c[0]);
  SetCorner(shape, 1, transposed ? c[2] : c[1]);
  SetCorner(shape, 2, transposed ? c[1] : c[2]);
  SetCorner(shape, 3, c[3]);
}

void ApplyMeshRectangle(TShape& shape, const std::string& rectangle, const std::string& rotation) {
  const std::vector<std::string> fields = SplitString(rectangle, ",");
  const TRectangle r{Number(fields, 0), Number(fields, 1), Number(fields, 2), Number(fields, 3)};
  const int32_t turn = Rotation(rotation);
  const TCorners c = CornersFor(r, turn);
  // The centre is the middle of the rectangle, but the corners that differ in u depend on the
  // turn. For 0,0,0.5,1 and turn 1, corners 0, 1 and 2 are (0,1), (0,0) and (0.5,1), so u comes
  // from 0 and 2 and v from 0 and 1, giving (0.25, 0.5).
  if (turn == 0 || turn == 2) {
    shape.SetUV(0, (c[0].u + c[1].u) * 0.5f, (c[0].v + c[2].v) * 0.5f);
  } else if (turn == 1 || turn == 3) {
    shape.SetUV(0, (c[0].u + c[2].u) * 0.5f, (c[0].v + c[1].v) * 0.5f);
  }
  // Corners come in strip order but the fan walks round the edge, so 3 goes before 2. Corner 0 is
  // repeated to close the fan.
  const std::array<int, 5> order = {0, 1, 3, 2, 0};
  for (std::size_t i = 0; i < order.size(); ++i) {
    SetCorner(shape, static_cast<int32_t>(i + 1), c[static_cast<std::size_t>(order[i])]);
  }
}

std::unique_ptr<TShape> TShapeFactory::CreateShape(const std::string& typeName,
                                                   const std::vector<std::string>& parameters) const {
  const std::string rectangle = parameters.size() > 0 ? parameters[0] : std::string();
  const std::string rotation = parameters.size() > 1 ? parameters[1] : std::string();
  std::unique_ptr<TShape> shape;
  // The type name asked for here differs from the class name MeshShapeDD8 that CreateEmptyShape
  // expects, so the two lookups are not interchangeable.
  if (typeName == "MeshDD8") {
    shape = std::make_unique<MeshShapeDD8>(device_);
    ApplyMeshRectangle(*shape, rectangle, rotation);
    return shape;
  }
  if (typeName == QuadDD8::kClassName) {
    shape = std::make_unique<QuadDD8>(device_);
  } else if (typeName == Quad2D::kClassName) {
    shape = std::make_unique<Quad2D>();
  } else {
    return nullptr;
  }
  ApplyQuadRectangle(*shape, rectangle, rotation);
  return shape;
}

std::unique_ptr<TShape> TShapeFactory::CloneShape(const TShape& shape) const {
  std::unique_ptr<TShape> copy = CreateEmptyShape(shape.GetClassName());
  return copy != nullptr ? CopyVertices(std::move(copy), shape) : nullptr;
}

std::unique_ptr<TShape> TShapeFactory::CreateEmptyShape(const std::string& className) const {
  if (className == QuadDD8::kClassName) return std::make_unique<QuadDD8>(device_);
  if (className == MeshShapeDD8::kClassName) return std::make_unique<MeshShapeDD8>(device_);
  if (className == Quad2D::kClassName) return std::make_unique<Quad2D>();
  return nullptr;
}

std::unique_ptr<TShape> TShapeFactory::CreateReducedShape(const std::string& className, const TShape& source,
                                                          const std::string& xText, const std::string& yText,
                                                          float scale, float sheetSize, float imageWidth,
                                                          float imageHeight) const {
  std::unique_ptr<TShape> shape = CreateEmptyShape(className);
  // Both values are divisors below; when either is zero the new shape is returned with its default
  // size and coordinates.
  if (shape == nullptr || scale == 0.0f || sheetSize == 0.0f) return shape;
  // A coordinate u of the image lies u * width / scale pixels into the copy,
  // which is u * width / (scale * sheet) of the sheet.
  const float scaleU = imageWidth > 0.0f ? scale * sheetSize / imageWidth : scale;
  // For example, an image 128 high at scale 2 on a sheet of 256 gives 4, so v = 1 lands at 0.25,
  // which is pixel 64 of the sheet. Without an image size only the scale divides.
  const float scaleV = imageHeight > 0.0f ? scale * sheetSize / imageHeight : scale;
  const float a = source.GetU(0) / scaleU;
  const float b = source.GetV(0) / scaleV;
  // The extents are read from corners 0 to 1 and 0 to 2, so the source must have u running along
  // its top edge and v down its left. They may be negative, as after a half turn.
  const float du = (source.GetU(1) - source.GetU(0)) / scaleU;
  const float dv = (source.GetV(2) - source.GetV(0)) / scaleV;
  // The place on the sheet is given in pixels: 32 on a sheet of 256 shifts the coordinates by
  // 0.125.
  const float x = NarrowToFloat(StringToFloat(xText)) / sheetSize;
  const float y = NarrowToFloat(StringToFloat(yText)) / sheetSize;
  shape->SetUV(0, a + x, b + y);
  shape->SetUV(1, a + du + x, b + y);
  shape->SetUV(2, a + x, b + dv + y);
  shape->SetUV(3, a + du + x, b + dv + y);
  shape->SetWidth(source.GetWidth() * 0.5f);
  shape->SetHeight(source.GetHeight() * 0.5f);
  return shape;
}
