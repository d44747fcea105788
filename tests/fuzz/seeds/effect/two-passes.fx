glimmerdeck-effect 1
# A flat tint, then the scene texture added on top.
float4 Tint = 0 0 0 1
float Strength = 1
float4x4 WorldViewProj
float Weights[3]
texture SceneTex

technique TwoPass
  pass
    vertex Quad
    fragment Flat
    state ALPHABLENDENABLE FALSE
  end
  pass
    vertex Quad
    fragment Add
    state SRCBLEND ONE
    sampler SceneTex MAGFILTER POINT
  end
end

shader Quad
void main() { gl_Position = inPosition; }
end shader
shader Flat
void main() { fragColor = Tint; }
end shader
shader Add
void main() { fragColor = Strength * vec4(Weights[0]); }
end shader
