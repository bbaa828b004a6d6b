#pragma once
// The status request (command 21) and its asynchronous requests.
#include <cstdint>

#include "remote/remoteNEE.h"
#include "remote/remoteTypes.h"

struct T_CMD_DATA_GET_EMB_STATUS {
    bool userInteraction;    // sent: user interaction since the last request
    bool bootloaderActive;   // the bootloader answered
    T_MACHINE_MODE machineModeCurrent;
    T_FAILURE failureCurrent;
    uint32_t failureParam;
    uint64_t failureFlags;   // bits 0..31 warnings 64..95, 32..63 attentions 96..127
    T_EMB_REQUEST embRequest;
    uint8_t embRequestDetail;  // 159: recipe number; 160: duration in tenths
    char paymentMsg[REMOTE_STRING_BUFFER];
    bool satelliteFailure;
    // Mode and failure as the controller sent them (any 32-bit value; the
    // two fields above hold them cut to 8 bits).
    int32_t machineModeValue;
    int32_t failureValue;
};

// Bit of the satellite word that tells a satellite failure.
constexpr uint32_t STATUS_SATELLITE_FAILURE_BIT = 0x100;
// Characters of a machine number.
constexpr int MACHINE_NUMBER_LENGTH = 8;

extern const T_CMD_CALLBACK cmdGetEmbStatus;  // 21

// The status parser (the receive function of cmdGetEmbStatus).
T_COMMAND_RESULT receiveGetEmbStatus(uint16_t nrValues, void* data);
