// The game's state, held by CoreController. Shop and Null are never entered.
#pragma once

enum class EGameState : int { Menu = 0, Game = 1, GameOver = 2, Shop = 3, Null = 4 };

inline const char* EGameStateName(EGameState s) {
  switch (s) {
    case EGameState::Menu: return "Menu";
    case EGameState::Game: return "Game";
    case EGameState::GameOver: return "GameOver";
    case EGameState::Shop: return "Shop";
    case EGameState::Null: return "Null";
  }
  return "?";
}
