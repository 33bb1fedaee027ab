#pragma once

// In the panel and in the assistant. The detector setting is the exposure time or the gain.
#define IDC_NUM_SCANS 218
#define IDC_SAVE 222
#define IDC_DETECTOR_SETTING 225

// In the panel. The channel setting is the overrange limit or the channel count.
#define IDC_COEFFICIENT_0 206
#define IDC_COEFFICIENT_1 207
#define IDC_COEFFICIENT_2 208
#define IDC_COEFFICIENT_3 209
#define IDC_WAVE_TO_STEPS 210
#define IDC_STEPS_TO_WAVE 211
#define IDC_HOME 215
#define IDC_WAVELENGTH 216
#define IDC_SET_WAVELENGTH 217
#define IDC_INITIALIZE 219
#define IDC_TOGGLE_WIDTH 220
#define IDC_RESTORE 221
#define IDC_HYSTERESE 223
#define IDC_POLYNOMIAL_GROUP 224
#define IDC_START_SCAN 226
#define IDC_DUMMY_READOUT 227
#define IDC_CHANNEL_SETTING 228
#define IDC_SHOW_ASSISTANT 230

// In the assistant.
#define IDC_MEASUREMENTS 228
#define IDC_ADD 229
#define IDC_DELETE 230
#define IDC_PEAK_WAVELENGTH 231
#define IDC_MOVE_BY 232
#define IDC_POSITION 233
#define IDC_FORWARD 234
#define IDC_BACKWARD 235
#define IDC_SCAN 236
#define IDC_CLEAR 237
#define IDC_LOAD 238
