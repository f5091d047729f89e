#include "game/effects/PreviewImage.h"

#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "game/effects/PreviewController.h"

void PreviewImage::Start() { StartRoutine(IECreatePreview()); }

engine::Routine PreviewImage::IECreatePreview() {
  co_await engine::EndOfFrame();
  co_await engine::EndOfFrame();
  auto picture = PreviewController::GetPreview(displayObject);
  // No picture (asked too early, or nothing to show): the image keeps what it had.
  if (picture && image) image->SetSprite(PreviewController::ToSprite(picture));
}

SERPENT_REGISTER(PreviewImage) {
  type.Field("displayObject", &PreviewImage::displayObject);
  type.Field("image", &PreviewImage::image);
}
