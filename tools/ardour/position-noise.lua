ardour {
	["type"]    = "dsp",
	name        = "Corvane Check Position Noise",
	category    = "Utility",
	license     = "MIT",
	description = [[A test source for Corvane's export check: while the transport rolls, every output sample is a
function of its session position only (a hash of it), so two exports of one range get the same input whatever
ran before them; silence while the transport stands.]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local position = Session:transport_sample ()
	for c = 1, #outs do
		local out = outs[c]:array ()
		for i = 1, n_samples do
			if rolling then
				local hash = ((position + i) * 2654435761 + c * 40503) % 4294967296
				out[i] = (hash / 4294967296.0 - 0.5) * 0.5
			else
				out[i] = 0
			end
		end
	end
end
