-- gain.lua: scales every input channel by the parameter "gain".
gpConfig = {
    type = "kel_lua_plugin",
    name = "gain",
    author = "Corvane",
    info = "Scales both channels by the parameter gain.",
    numInChannels = 2,
    numOutChannels = 2,
}

gpParameterSetup = { gain = 0.5 }

function lcProcess(count)
    local gain = gpParameterSetup.gain
    for channel = 1, 2 do
        local samples = kel.plug:getChannel(channel)
        for i = 1, count do
            samples[i] = samples[i] * gain
        end
        kel.plug:setChannel(channel, samples)
    end
end
