-- midi-transpose.lua: moves every note by "semitones" (12: an octave up) and sends it on; the
-- audio passes unchanged. Notes pushed outside 0..127 are left out.
gpConfig = {
    type = "kel_lua_plugin",
    name = "midi-transpose",
    author = "Corvane",
    info = "Transposes notes by the parameter semitones.",
    numInChannels = 2,
    numOutChannels = 2,
}

gpParameterSetup = { semitones = 12 }

function lcProcessMidi(events, count)
    local shift = math.floor(gpParameterSetup.semitones + 0.5)
    local out = {}
    for i = 1, count do
        local event = events[i]
        local data = event.data
        local status = data[1] or 0
        local kind = status - status % 16
        if (kind == 0x80 or kind == 0x90) and data[2] then
            local note = data[2] + shift
            if note >= 0 and note <= 127 then
                out[#out + 1] = { deltaFrames = event.deltaFrames, data = { status, note, data[3] or 0 } }
            end
        else
            out[#out + 1] = event
        end
    end
    kel.plug:sendMidi(out)
end

function lcProcess(count)
    kel.plug:setChannel(1, kel.plug:getChannel(1))
    kel.plug:setChannel(2, kel.plug:getChannel(2))
end
