-- tremolo.lua: a volume swing locked to the host's tempo. "rate" is the number of swings per quarter
-- note, "depth" how far the level falls at the bottom of each swing (0 none, 1 silence).
gpConfig = {
    type = "kel_lua_plugin",
    name = "tremolo",
    author = "Corvane",
    info = "Tempo-synced tremolo: rate swings per quarter note, depth 0 to 1.",
    numInChannels = 2,
    numOutChannels = 2,
}

gpParameterSetup = { rate = 1, depth = 1 }

local sampleRate = 44100

function lcSetAudioConfig(blockSize, rate)
    if rate > 0 then
        sampleRate = rate
    end
end

function lcProcess(count)
    local tempo = kel.plug:getTempo()
    if tempo <= 0 then
        tempo = 120
    end
    local ppq = kel.plug:getPpqPos()
    local step = tempo / 60 / sampleRate
    local rate = gpParameterSetup.rate
    local depth = gpParameterSetup.depth
    local left = kel.plug:getChannel(1)
    local right = kel.plug:getChannel(2)
    for i = 1, count do
        local phase = (ppq + (i - 1) * step) * rate
        -- Full level at the start of each quarter note, lowest half way through it.
        local gain = 1 - depth * (0.5 - 0.5 * math.cos(2 * math.pi * phase))
        left[i] = left[i] * gain
        right[i] = right[i] * gain
    end
    kel.plug:setChannel(1, left)
    kel.plug:setChannel(2, right)
end
