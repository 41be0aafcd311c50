#!/usr/bin/env python3
"""Writes the example text and the expected record of every named configuration.

Usage: make_examples.py <libwebjson.so> <output folder>

The field list comes from the library (WEB_CLIENT_Fields); the values below are chosen by
hand and the record bytes are computed here, not by the library, so that the tests check
the library's parser against an independent packing.
"""
import base64
import ctypes
import json
import struct
import sys

NAMES = ["Alarm", "NetAlarm", "MotionDetect", "LossDetect", "BlindDetect", "SnapInfo", "NAS", "WaterMark",
         "Ptz", "Record", "Encode", "DspEncodeCap", "SystemAttr", "VideoAnalyseSource", "SpotMatrix",
         "HolidaySchedule", "HealthMail", "StorageNotExist", "StorageFailure", "StorageLowSpace", "NetAbort",
         "IPConflict", "UPNP"]

U8, I8, U16, U32, I32, TEXT, BYTES, WORDS = range(1, 9)

# One schedule section: on, 00:00:00 to 23:59:59.
ALL_DAY = struct.pack("<7I", 1, 0, 0, 0, 23, 59, 59)
# An alarm handler that records (byte 1) the channels of mask 1 (word 40) with record on (word 48).
HANDLER = bytearray(44 + 8)
HANDLER[1] = 1
struct.pack_into("<I", HANDLER, 40, 1)
struct.pack_into("<I", HANDLER, 48, 1)
HANDLER = bytes(HANDLER)

VALUES = {
    "Alarm": {"channel": 1, "enable": 1, "sensorType": 1, "handler": HANDLER, "schedule": ALL_DAY},
    "NetAlarm": {"channel": 2, "enable": 0, "sensorType": 0, "handler": b"", "schedule": ALL_DAY},
    "MotionDetect": {"channel": 1, "enable": 1, "sensitivity": 3, "regionRows": 18, "regionColumns": 22,
                     "region": b"\x01" * 22, "handler": HANDLER, "schedule": ALL_DAY},
    "LossDetect": {"channel": 1, "enable": 1, "handler": HANDLER, "schedule": ALL_DAY},
    "BlindDetect": {"channel": 1, "enable": 1, "level": 2, "handler": HANDLER, "schedule": ALL_DAY},
    "SnapInfo": {"capability": 1, "resolutionCount": 2, "resolutions": [0, 3], "frameRateCount": 3,
                 "frameRates": [1, 2, 3], "qualityCount": 6, "qualities": [1, 2, 3, 4, 5, 6], "modeMask": 3,
                 "formatMask": 2},
    "NAS": {"enable": 1, "hideFileControls": 0, "protocol": 1, "hostIp": "127.0.0.1", "port": 21,
            "userName": "store", "password": "s3cret", "remotePath": "/backup/tavix", "fileSizeMb": 512,
            "schedules": ALL_DAY},
    "WaterMark": {"channel": 1, "enable": 1, "streamType": 0, "markType": 1, "text": "Hall \u00e9st"},
    "Ptz": {"channel": 1, "protocols[0]": "PELCOD", "protocols[1]": "PELCOP", "protocolIndex": 0, "address": 1,
            "dataBits": 8, "stopBits": 1, "parity": 0, "baudCode": 3, "matrixId": 0, "ptzType": 0},
    "Record": {"channel": 1, "schedule": ALL_DAY, "preRecord": 1, "redundancy": 0, "streamType": 0},
    "Encode": {"channel": 1, "channelName": "Gate", "mainFormat[0].videoEnable": 1,
               "mainFormat[0].compression": 1, "mainFormat[0].width": 1920, "mainFormat[0].height": 1080,
               "mainFormat[0].bitRate": 4096, "mainFormat[0].frameRate": 25, "mainFormat[0].quality": 4,
               "extraFormat[0].videoEnable": 1, "extraFormat[0].width": 352, "extraFormat[0].height": 288,
               "blendCapability": 3, "coverCount": 1, "coverActive": 1, "cover[0].rect": [10, 10, 200, 120],
               "cover[0].encodeBlend": 1, "channelTitle.show": 1, "channelTitle.rect": [8, 8, 300, 40],
               "timeTitle.colour1": [255, 255, 255, 0], "brightness": 50, "contrast": 50, "saturation": 50,
               "hue": 50},
    "DspEncodeCap": {"videoStandardMask": 3, "resolutionMask": 0x1FF, "compressionMask": 1, "encodeCapFlags": 0x17,
                     "extraResolutionMasks": [8, 8], "encodePowerBudget": -1, "powerGroupSize": 1,
                     "maxFpsByResolution": bytes([25, 25, 30]), "dspMode": 1, "audioChannels": 1},
    "SystemAttr": {"firstWord": 1, "serialNumber": "TVX0000001", "deviceTypeNumber": 31, "deviceType": "NVR",
                   "videoChannels": 8, "audioChannels": 1, "alarmInputs": 4, "alarmOutputs": 2, "netPorts": 1,
                   "serialPorts": 1, "videoStandard": 0},
    "VideoAnalyseSource": {"values": [1, 0, 5]},
    "SpotMatrix": {"spotCount": 2, "spots[0].tourEnable": 1, "spots[0].tourIntervalSec": 10,
                   "spots[0].splits[2].mode": 2, "spots[0].splits[2].mask": 15},
    "HolidaySchedule": {"channels[0].channelCount": 4, "channels[0].enable": 1,
                        "channels[0].monthDayMask": [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 << 24],
                        "channels[0].sections": ALL_DAY},
    "HealthMail": {"intervalMinutes": 60, "enable": 1},
    "StorageNotExist": {"enable": 1, "handler": HANDLER},
    "StorageFailure": {"enable": 0, "handler": b""},
    "StorageLowSpace": {"enable": 1, "lowerLimit": 10, "handler": HANDLER},
    "NetAbort": {"enable": 1, "handler": b""},
    "IPConflict": {"enable": 1, "handler": HANDLER},
    "UPNP": {"enable": 1, "status": 0, "entryCount": 1, "internalAddress": "127.0.0.1", "externalAddress": "",
             "entries[0].enable": 1, "entries[0].serviceName": "HTTP", "entries[0].protocol": "TCP",
             "entries[0].externalPort": 8080, "entries[0].internalPort": 80},
}


class Field(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("offset", ctypes.c_uint32), ("width", ctypes.c_uint32),
                ("kind", ctypes.c_int32)]


def fields_of(lib, name):
    count = ctypes.c_uint32()
    table = lib.WEB_CLIENT_Fields(name.encode(), ctypes.byref(count))
    return [(table[i].name.decode(), table[i].offset, table[i].width, table[i].kind) for i in range(count.value)]


def default(kind):
    return "" if kind in (TEXT,) else b"" if kind == BYTES else [] if kind == WORDS else 0


def put(record, offset, width, kind, value):
    if kind == TEXT:
        data = value.encode()
        assert len(data) < width
        record[offset:offset + len(data)] = data
    elif kind == BYTES:
        assert len(value) <= width
        record[offset:offset + len(value)] = value
    elif kind == WORDS:
        assert len(value) * 4 <= width
        for i, word in enumerate(value):
            struct.pack_into("<I", record, offset + 4 * i, word)
    else:
        fmt = {U8: "<B", I8: "<b", U16: "<H", U32: "<I", I32: "<i"}[kind]
        struct.pack_into(fmt, record, offset, value)


def json_value(kind, value):
    if kind == BYTES:
        return json.dumps(base64.b64encode(value.rstrip(b"\0")).decode())
    if kind == WORDS:
        while value and value[-1] == 0:
            value = value[:-1]
        return "[" + ",".join(str(v) for v in value) + "]"
    return json.dumps(value, ensure_ascii=False)


def main():
    lib = ctypes.CDLL(sys.argv[1])
    lib.WEB_CLIENT_Fields.restype = ctypes.POINTER(Field)
    lib.WEB_CLIENT_RecordSize.restype = ctypes.c_uint32
    out = sys.argv[2]
    for name in NAMES:
        size = lib.WEB_CLIENT_RecordSize(name.encode())
        table = fields_of(lib, name)
        values = VALUES[name]
        unknown = set(values) - {f[0] for f in table}
        assert not unknown, (name, unknown)
        record = bytearray(size)
        lines = []
        for field, offset, width, kind in table:
            value = values.get(field, default(kind))
            put(record, offset, width, kind, value)
            lines.append("    " + json.dumps(field) + ": " + json_value(kind, value))
        text = "{\n  \"name\": " + json.dumps(name) + ",\n  \"size\": " + str(size) + ",\n  \"fields\": {\n"
        text += ",\n".join(lines) + "\n  }\n}\n"
        with open(f"{out}/{name}.json", "w", encoding="utf-8") as f:
            f.write(text)
        with open(f"{out}/{name}.bin", "wb") as f:
            f.write(record)


if __name__ == "__main__":
    main()
