/*
 * Loads the settings asset on the first request, hands the same shared object to later callers,
 * and registers its fields and enum names.
 */
#include "game/core/GlobalConfigs.h"

#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"

std::shared_ptr<GlobalConfigs> GlobalConfigs::instance;

std::shared_ptr<GlobalConfigs> GlobalConfigs::Get() {
  // A load that finds nothing leaves `instance` empty, so the next call tries again.
  if (!instance) instance = engine::Resources::Load<GlobalConfigs>("GlobalConfigs");
  return instance;
}

SERPENT_REGISTER(GlobalConfigs) {
  // These numbers repeat the enum values in the header and must change with them: EditorOnly is 1
  // in both places.
  engine::RegisterEnum<GlobalConfigs::ELogSettings>({{"Always", 0}, {"EditorOnly", 1}, {"Null", 2}});
  engine::RegisterEnum<GlobalConfigs::EConsoleVisible>({{"Always", 0}, {"EditorOnly", 1}, {"Null", 2}});
  engine::RegisterEnum<GlobalConfigs::EDebugDataVisible>({{"Always", 0}, {"EditorOnly", 1}, {"Null", 2}});
  engine::RegisterEnum<GlobalConfigs::EABControlType>({{"TapToShoot", 0}, {"SwipeToShoot", 1}});
  type.Field("targetFrameRate", &GlobalConfigs::targetFrameRate);
  type.Field("moneyIncomePercentForFail", &GlobalConfigs::moneyIncomePercentForFail);
  type.Field("debugVerifyScenes", &GlobalConfigs::debugVerifyScenes);
  type.Field("logSettings", &GlobalConfigs::logSettings);
  type.Field("consoleVisible", &GlobalConfigs::consoleVisible);
  type.Field("debugDataVisible", &GlobalConfigs::debugDataVisible);
  type.Field("controlType", &GlobalConfigs::controlType);
}
