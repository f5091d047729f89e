// Global settings asset: frame rate and the log switch (the rest is carried but unread).
#pragma once

#include <memory>

#include "engine/core/Asset.h"

class GlobalConfigs : public engine::Asset {
 public:
  enum class ELogSettings : int { Always = 0, EditorOnly = 1, Null = 2 };
  enum class EConsoleVisible : int { Always = 0, EditorOnly = 1, Null = 2 };
  enum class EDebugDataVisible : int { Always = 0, EditorOnly = 1, Null = 2 };
  enum class EABControlType : int { TapToShoot = 0, SwipeToShoot = 1 };

  int targetFrameRate = 60;
  float moneyIncomePercentForFail = 0;
  bool debugVerifyScenes = false;
  ELogSettings logSettings = ELogSettings::Always;
  EConsoleVisible consoleVisible = EConsoleVisible::EditorOnly;
  EDebugDataVisible debugDataVisible = EDebugDataVisible::EditorOnly;
  EABControlType controlType = EABControlType::TapToShoot;

  static std::shared_ptr<GlobalConfigs> instance;
  // The asset "GlobalConfigs" of the resource folder, cached.
  static std::shared_ptr<GlobalConfigs> Get();
};
