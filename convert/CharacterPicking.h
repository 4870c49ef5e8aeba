#pragma once

// How the art's characters are picked ("文字の選び方"): the standard rule draws among the
// characters of a block's row and direction class with the random generator (PickChar); the
// fine rule ("精密") takes the character whose measured ink matches the block's shape best
// (FinePicker) and draws nothing. A conversion is handed the rule as the picker it picks with:
// none for Standard, the fine rule's picker of the converting thread for Fine
// (FinePickerCache::PickerFor).
enum class CharacterPicking { Standard, Fine };
