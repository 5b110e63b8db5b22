#pragma once
// The store of extras bought with the points won in missions. For now its
// least form: the money, the owned flags of the catalogue's purchases kind
// by kind, the cheats' activated flags, and the shop's record in the save
// buffer. The catalogue's texts, prices and the buying come with the extras
// menus.
#include <cstdint>

// The cheats, by their index in the catalogue.
enum CHEAT_ID : long {
  CHEAT_EASIEST = 1,
  CHEAT_FASTRTC = 2,  // "OGKHGVIPJAATV": cut-scene ends and level updates push "stf 1.5"
  CHEAT_NODAMAGE = 5,  // "CHEATNODAMAGE": attacks do not interrupt the player
  CHEAT_SHIELDED = 6,  // "CHEATSHIELDED": hits cost no hit points
  CHEAT_VORNAK = 9,    // "CHEATVORNAK": the player punches with another animation
  CHEAT_COUNT = 23
};

class Shop {
 public:
  static constexpr long kRecordSize = 125;
  // Purchases of each kind, in the order of the record.
  static constexpr long kNbDreams = 10, kNbCookings = 8, kNbSlides = 4, kNbChampionships = 4, kNbMultigames = 4,
                        kNbImages = 11, kNbRoughs = 25, kNbCheats = CHEAT_COUNT, kNbVideos = 5, kNbGamemodes = 4;

  bool Init();
  // A new profile's shop: no money, no cheat, only the purchases that come
  // free (the first multi-player game, the videos and the first image).
  void Reset();
  long GetMoney() const { return money_; }
  void SetMoney(long money) { money_ = static_cast<int32_t>(money); }
  void AddMoney(long n) { money_ += static_cast<int32_t>(n); }
  bool NeedToBeSaved() const { return needsSaving_ != 0; }
  void NeedToBeSaved(bool on) { needsSaving_ = on; }
  // Owns every purchase (cheats owned, not activated).
  void BuyAll();
  bool IsCheatOn(CHEAT_ID cheat) const;
  void SetCheatActivated(CHEAT_ID cheat, bool on);

  // The shop's record in the save buffer; both return its size.
  long ComputeBackUpBuffer(unsigned char* dst) const;
  long SetUpFromBackUpBuffer(const unsigned char* src);

  // The owned flags, in record order (dreams, cooking sessions, slides,
  // championships, multi-player games, images, sketches); cheats, videos
  // and game modes apart.
  uint8_t owned[kNbDreams + kNbCookings + kNbSlides + kNbChampionships + kNbMultigames + kNbImages + kNbRoughs] = {};
  uint8_t cheatOwned[kNbCheats] = {};
  uint8_t cheatActivated[kNbCheats] = {};
  uint8_t videoOwned[kNbVideos] = {};
  uint8_t gamemodeOwned[kNbGamemodes] = {};

 private:
  int32_t money_ = 0;
  uint8_t needsSaving_ = 0;
  uint8_t initialised_ = 0;
};
